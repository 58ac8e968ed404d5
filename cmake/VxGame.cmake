# One step of the recipe: the tool makes the outputs from what it runs after.
function(_vx_game_step outputs)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TOOL;WHAT" "AFTER;ARGS")
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${arg_TOOL} ${arg_ARGS}
    DEPENDS ${arg_TOOL} ${arg_AFTER}
    COMMENT "Building the ${arg_WHAT} of ${target}")
endfunction()

# The merge: DATA made afresh from the CONTENT folders in their order, a later
# folder's file replacing an earlier one's, without the LEAVE_OUT paths
# (relative to DATA), so DATA holds exactly what the folders hold now. MARK is
# a file every merge makes: when DATA is deleted, its absence runs the merge
# again. Source folders are watched file by file, and their file names are
# written into a list at configure time, so a file added, deleted or renamed
# runs it again too; a folder the build makes is watched through DEPENDS.
function(_vx_merge stamp)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DATA;MARK;WHAT" "CONTENT;LEAVE_OUT;DEPENDS")
  cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${arg_DATA} NORMALIZE in_build)
  if(NOT in_build)
    message(FATAL_ERROR "${arg_WHAT}: DATA (${arg_DATA}) is deleted and made again from CONTENT, "
                        "so it must lie in the build tree")
  endif()
  set(files)
  foreach(folder ${arg_CONTENT})
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${folder} NORMALIZE in_build)
    if(NOT in_build)
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${folder}/*)
      list(APPEND files ${found})
    endif()
  endforeach()
  set(list ${stamp}.cmake)
  string(REPLACE ";" "\n# " names "${files}")
  string(CONCAT text "set(vx_data \"${arg_DATA}\")\n" "set(vx_content \"${arg_CONTENT}\")\n"
    "set(vx_leave_out \"${arg_LEAVE_OUT}\")\n" "set(vx_mark \"${arg_MARK}\")\n" "# ${names}\n")
  set(old "")
  if(EXISTS ${list})
    file(READ ${list} old)
  endif()
  # Written only when it changes: its time tells the merge to run.
  if(NOT old STREQUAL text)
    file(WRITE ${list} "${text}")
  endif()
  add_custom_command(OUTPUT ${stamp} ${arg_MARK}
    COMMAND ${CMAKE_COMMAND} -DVX_MERGE_LIST=${list} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/VxMerge.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/VxMerge.cmake ${list} ${files} ${arg_DEPENDS}
    COMMENT "Gathering the content of ${arg_WHAT}")
endfunction()

# vx_add_game: the one recipe that turns a game's content into a runnable
# program folder. docs/AUTHORING.md tells what a content folder holds.
#
#   vx_add_game(<target>
#     PROGRAM <folder>        the program folder made: vxgame, the files beside
#                             it and game.pack
#     DATA <folder>           every content file loose, with the binary images
#                             built beside their XML sources (the folder that
#                             is packed); it may be the single CONTENT folder
#     CONTENT <folder>...     content folders merged into DATA in this order,
#                             a later folder's file replacing an earlier one's
#                             (a game may start from the demo's data and add
#                             its own); leave out when DATA is made in place
#     BESIDE <file>...        files copied beside vxgame: game.xml, the cursor
#                             files, website.url, pmg.xml
#     DEPENDS <file>...       what makes the content (generated pictures,
#                             sounds, fonts, copied sources)
#     TARGET_DEPENDS <target>...  targets that must be built before
#     WARNINGS_AS_ERRORS      a content warning fails the build too (an error
#                             always does)
#   )
#
# The tools run in their order: the texture table (which reads the pictures'
# sizes), the string table, the alpha masks (from the texture table), the
# quest and script images (both from properties/quest.xml, checked strictly),
# the sound, clip and particle tables, and last the pack of DATA. vxgame is
# copied into PROGRAM unless it is built there.
function(vx_add_game target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "WARNINGS_AS_ERRORS" "PROGRAM;DATA" "CONTENT;BESIDE;DEPENDS;TARGET_DEPENDS")
  if(NOT arg_PROGRAM OR NOT arg_DATA)
    message(FATAL_ERROR "vx_add_game(${target}): PROGRAM and DATA are required")
  endif()
  set(data ${arg_DATA})
  set(program ${arg_PROGRAM})
  set(properties ${data}/properties)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}-content.stamp)
  # Given to every tool that warns; a tool that fails writes no output, so the
  # next build runs it again.
  set(strict)
  if(arg_WARNINGS_AS_ERRORS)
    set(strict --warnings-as-errors)
  endif()

  if(arg_CONTENT AND NOT data IN_LIST arg_CONTENT)
    _vx_merge(${stamp} DATA ${data} MARK ${properties}/quest.xml CONTENT ${arg_CONTENT} DEPENDS ${arg_DEPENDS}
      WHAT ${target})
  else()
    # Made in place by the build (DEPENDS): only the properties folder is sure.
    set(merge_commands)
    foreach(folder ${arg_CONTENT})
      if(NOT folder STREQUAL data)
        list(APPEND merge_commands COMMAND ${CMAKE_COMMAND} -E copy_directory ${folder} ${data})
      endif()
    endforeach()
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${properties}
      ${merge_commands}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${arg_DEPENDS}
      COMMENT "Gathering the content of ${target}")
  endif()

  _vx_game_step(${properties}/resources.bindump TOOL vx-texturetable AFTER ${stamp} WHAT "texture table"
    ARGS ${strict} ${properties}/resources.xml ${properties}/resources.bindump ${data})
  _vx_game_step(${properties}/strings.bindump TOOL vx-stringwriter AFTER ${stamp} WHAT "string table"
    ARGS ${strict} ${properties}/strings.xml ${properties}/strings.bindump)
  _vx_game_step(${properties}/texturesalpha.bindump TOOL vx-alphamask AFTER ${properties}/resources.bindump
    WHAT "alpha masks" ARGS ${data} ${properties}/texturesalpha.bindump)
  _vx_game_step(${properties}/quest.bindump TOOL vx-questwriter AFTER ${stamp} WHAT "quest image"
    ARGS ${strict} ${properties}/quest.xml ${properties}/quest.bindump)
  _vx_game_step(${properties}/quest_script.bindump TOOL vx-scriptwriter AFTER ${stamp} WHAT "script image"
    ARGS ${strict} ${properties}/quest.xml ${properties}/quest_script.bindump)
  set(tables ${properties}/sounds.bindump ${properties}/clips.bindump ${properties}/particles.bindump)
  _vx_game_step("${tables}" TOOL vx-tablewriter AFTER ${stamp} WHAT "sound, clip and particle tables"
    ARGS ${strict} ${data})
  set(images ${tables} ${properties}/quest.bindump ${properties}/quest_script.bindump
             ${properties}/texturesalpha.bindump ${properties}/resources.bindump ${properties}/strings.bindump)

  add_custom_command(OUTPUT ${program}/game.pack
    COMMAND ${CMAKE_COMMAND} -E make_directory ${program}
    COMMAND vx-packwriter ${data} ${program}/game.pack
    DEPENDS vx-packwriter ${stamp} ${images}
    COMMENT "Packing the data of ${target} into game.pack")

  set(outputs ${program}/game.pack)
  foreach(file ${arg_BESIDE})
    get_filename_component(name ${file} NAME)
    if(NOT file STREQUAL ${program}/${name})
      add_custom_command(OUTPUT ${program}/${name}
        COMMAND ${CMAKE_COMMAND} -E copy ${file} ${program}/${name}
        DEPENDS ${file})
    endif()
    list(APPEND outputs ${program}/${name})
  endforeach()
  # vxgame reads its data from its own folder, so every game has its copy.
  if(NOT program STREQUAL VX_DEMO_DIR)
    add_custom_command(OUTPUT ${program}/vxgame
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:vxgame> ${program}/vxgame
      DEPENDS vxgame
      COMMENT "Putting vxgame into the program folder of ${target}")
    list(APPEND outputs ${program}/vxgame)
  endif()
  add_custom_target(${target} ALL DEPENDS ${outputs})
  if(arg_TARGET_DEPENDS)
    add_dependencies(${target} ${arg_TARGET_DEPENDS})
  endif()
endfunction()
