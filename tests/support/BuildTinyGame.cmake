# cmake -DSOURCE= -DBUILD= -DENGINE= -DGENERATOR= -DCONFIG= -DC= -DCXX= -DWERROR= -P BuildTinyGame.cmake
#
# The tiny game as an author has it: its folder (a copy of SOURCE, so the
# checks below may change its content) is a CMake project of its own that adds
# the engine. It is configured and built with the compilers of the tree that
# runs this, and then its recipe is held to what it promises: the data folder
# is what the content folders hold now (a file added and deleted again, an
# override of a base file made and removed), a deleted data folder is made
# again, and the demo's own files (its credits, tutorials, splash logos...)
# never reach the game.
# Beside its build folder, not in it: the recipe watches only source folders file by file.
set(game ${BUILD}-source)
set(data ${BUILD}/tiny_game-data)
set(pack ${BUILD}/tiny_game/game.pack)
file(REMOVE_RECURSE ${game})
file(COPY ${SOURCE}/ DESTINATION ${game})

execute_process(COMMAND ${CMAKE_COMMAND} -S ${game} -B ${BUILD} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=${CONFIG}
                        -DCMAKE_C_COMPILER=${C} -DCMAKE_CXX_COMPILER=${CXX} -DVX_WERROR=${WERROR}
                        -DVX_ENGINE_DIR=${ENGINE}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the tiny game's project does not configure")
endif()

function(build why)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target tiny_game RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the tiny game's project does not build (${why})")
  endif()
endfunction()

# Whether the pack holds the file of that name (its table holds the names
# as strings of their own).
function(expect_packed name wanted)
  file(STRINGS ${pack} found REGEX "^${name}$")
  if(found AND NOT wanted)
    message(FATAL_ERROR "game.pack holds ${name}")
  elseif(NOT found AND wanted)
    message(FATAL_ERROR "game.pack lacks ${name}")
  endif()
endfunction()

build("first build")
expect_packed("properties/quest\\.xml" TRUE)
foreach(own properties/credits\\.xml properties/tutorial\\.xml properties/cutscenes\\.xml properties/arrows\\.xml
            branch/logo1\\.jpg)
  expect_packed(${own} FALSE)
endforeach()
foreach(file navigation_arrows.xml music.xml quest_item.xml)
  file(READ ${data}/properties/${file} text)
  if(NOT text MATCHES "garden|tiny_key")
    message(FATAL_ERROR "properties/${file} is not the tiny game's")
  endif()
endforeach()

file(WRITE ${game}/content/properties/extra.xml "<?xml version=\"1.0\"?>\n<extra/>\n")
build("a file added")
expect_packed("properties/extra\\.xml" TRUE)
file(REMOVE ${game}/content/properties/extra.xml)
build("a file deleted")
expect_packed("properties/extra\\.xml" FALSE)

file(READ ${data}/properties/particle.xml base)
file(WRITE ${game}/content/properties/particle.xml "${base}<!-- the tiny game's -->\n")
build("an override made")
file(READ ${data}/properties/particle.xml merged)
if(NOT merged MATCHES "the tiny game's")
  message(FATAL_ERROR "the override of particle.xml is not in the data folder")
endif()
file(REMOVE ${game}/content/properties/particle.xml)
build("an override removed")
file(READ ${data}/properties/particle.xml merged)
if(NOT merged STREQUAL base)
  message(FATAL_ERROR "the base's particle.xml did not come back")
endif()

file(REMOVE_RECURSE ${data})
build("the data folder deleted")
expect_packed("properties/quest\\.xml" TRUE)
