# A library's headers are reached as "folder/name.h". Putting src/ on the
# include path would let every file reach every folder, so each library gets
# an include root of its own under the build tree holding one link, to its own
# folder; a file sees only its library's folder and those of the libraries it
# links, and an include against the layers fails to compile.
# A folder below another (data/pg) keeps its whole path: "data/pg/name.h".
function(wms_include_root target folder)
  set(root ${CMAKE_BINARY_DIR}/include_roots/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
  # For the check of includes against links (IncludeCheck.cmake).
  set_property(TARGET ${target} PROPERTY WMS_FOLDER ${folder})
  set_property(GLOBAL APPEND PROPERTY WMS_LIBRARIES ${target})
endfunction()
