# The page: lumi.js + lumi.wasm + lumi.data (the asset pack, preloaded at /assets), with our own
# index.html (emcc's generated page is not used).
add_executable(lumi_web ${CMAKE_SOURCE_DIR}/desktop/web_main.cpp)
target_link_libraries(lumi_web PRIVATE lumi_desktop)
set_target_properties(lumi_web PROPERTIES OUTPUT_NAME lumi SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_options(lumi_web PRIVATE
  -sUSE_SDL=0
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=134217728
  -sFORCE_FILESYSTEM=1
  -sMAX_WEBGL_VERSION=2
  -sEXPORTED_FUNCTIONS=_main,_lumi_web_dump
  -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString,FS,IDBFS
  -lidbfs.js
  --pre-js ${CMAKE_SOURCE_DIR}/web/lumi_pre.js
  --preload-file ${CMAKE_BINARY_DIR}/assets@/assets)
# The pack is declared later (tools/); the dependency is resolved when the build is generated.
add_dependencies(lumi_web asset_pack)
set_property(TARGET lumi_web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/lumi_pre.js)
# The privacy page beside index.html: the parental gate opens it by its name, in a new tab.
add_custom_command(TARGET lumi_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_BINARY_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/assets/privacy.html ${CMAKE_BINARY_DIR}/privacy.html)
