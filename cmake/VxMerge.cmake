# cmake -DVX_MERGE_LIST=<list> -P VxMerge.cmake: makes a data folder afresh
# from its content folders (see _vx_merge in VxGame.cmake). The list sets
# vx_data, vx_content, vx_leave_out and vx_mark.
include(${VX_MERGE_LIST})
file(REMOVE_RECURSE ${vx_data})
file(MAKE_DIRECTORY ${vx_data}/properties)
foreach(folder IN LISTS vx_content)
  if(NOT IS_DIRECTORY ${folder})
    message(FATAL_ERROR "the content folder ${folder} is not there")
  endif()
  file(COPY ${folder}/ DESTINATION ${vx_data})
endforeach()
foreach(path IN LISTS vx_leave_out)
  file(REMOVE_RECURSE ${vx_data}/${path})
endforeach()
# The copy keeps the files' times: the mark is made newer than what made it,
# or every build would find it out of date.
if(EXISTS ${vx_mark})
  file(TOUCH_NOCREATE ${vx_mark})
endif()
