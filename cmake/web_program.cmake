# The page: lumi.js + lumi.wasm + lumi.data (the asset pack, preloaded at /assets), with our own
# index.html (emcc's generated page is not used). lumi_web_site then puts together site/, the
# folder a web server deploys: the page, its web app manifest, icons and service worker.

# Debian's interpreter, as the asset pack's (it has python3-cairo for the icons).
find_program(LUMI_ASSET_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
file(GLOB LUMI_WEB_ICON_TOOL CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/assetgen/*.py)

# The pack as the page downloads it: the same files with lighter sounds (web/pack.py).
set(LUMI_WEB_PACK ${CMAKE_BINARY_DIR}/web-assets)
set(LUMI_WEB_PACK_STAMP ${CMAKE_BINARY_DIR}/web-assets.stamp)
add_custom_command(
  OUTPUT ${LUMI_WEB_PACK_STAMP}
  COMMAND ${CMAKE_COMMAND} -E env PYTHONDONTWRITEBYTECODE=1
          ${LUMI_ASSET_PYTHON} ${CMAKE_SOURCE_DIR}/web/pack.py --pack ${CMAKE_BINARY_DIR}/assets
          --manifest ${CMAKE_SOURCE_DIR}/assets/manifest --out ${LUMI_WEB_PACK} --stamp ${LUMI_WEB_PACK_STAMP}
  DEPENDS ${CMAKE_BINARY_DIR}/assets.stamp ${CMAKE_SOURCE_DIR}/web/pack.py
  COMMENT "Making the asset pack lighter for the page"
  VERBATIM)
add_custom_target(lumi_web_pack DEPENDS ${LUMI_WEB_PACK_STAMP})
# The pack is declared later (tools/); the dependency is resolved when the build is generated.
add_dependencies(lumi_web_pack asset_pack)

add_executable(lumi_web ${CMAKE_SOURCE_DIR}/desktop/web_main.cpp)
target_link_libraries(lumi_web PRIVATE lumi_desktop)
set_target_properties(lumi_web PROPERTIES OUTPUT_NAME lumi SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_options(lumi_web PRIVATE
  -sUSE_SDL=0
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=134217728
  -sFORCE_FILESYSTEM=1
  -sMAX_WEBGL_VERSION=2
  -sEXPORTED_FUNCTIONS=_main,_lumi_web_dump,_lumi_web_upright
  -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString,FS,IDBFS
  -lidbfs.js
  --pre-js ${CMAKE_SOURCE_DIR}/web/lumi_pre.js
  --preload-file ${LUMI_WEB_PACK}@/assets)
add_dependencies(lumi_web lumi_web_pack)
# lumi.data is written at link time: a changed pack links again.
set_property(TARGET lumi_web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/lumi_pre.js ${LUMI_WEB_PACK_STAMP})
add_custom_command(TARGET lumi_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_BINARY_DIR}/index.html)

# The web app's icons, drawn by the pack's own recipe (web/icons/icons.json).
set(LUMI_WEB_ICONS ${CMAKE_BINARY_DIR}/web-icons)
set(LUMI_WEB_ICONS_STAMP ${CMAKE_BINARY_DIR}/web-icons.stamp)
add_custom_command(
  OUTPUT ${LUMI_WEB_ICONS_STAMP}
  COMMAND ${CMAKE_COMMAND} -E env PYTHONDONTWRITEBYTECODE=1
          ${LUMI_ASSET_PYTHON} -m assetgen --manifest ${CMAKE_SOURCE_DIR}/web/icons --out ${LUMI_WEB_ICONS}
          --jobs 2 --stamp ${LUMI_WEB_ICONS_STAMP}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tools
  DEPENDS ${LUMI_WEB_ICON_TOOL} ${CMAKE_SOURCE_DIR}/web/icons/icons.json
  COMMENT "Drawing the web app's icons"
  VERBATIM)

# site/: staged every time (it takes a moment), so whatever changed, it is this build's set.
add_custom_target(lumi_web_site ALL
  COMMAND ${CMAKE_COMMAND} -E env PYTHONDONTWRITEBYTECODE=1
          ${LUMI_ASSET_PYTHON} ${CMAKE_SOURCE_DIR}/web/stage.py --build ${CMAKE_BINARY_DIR}
          --web ${CMAKE_SOURCE_DIR}/web --icons ${LUMI_WEB_ICONS} --out ${CMAKE_BINARY_DIR}/site
  DEPENDS ${LUMI_WEB_ICONS_STAMP}
  COMMENT "Staging the page into ${CMAKE_BINARY_DIR}/site"
  VERBATIM)
add_dependencies(lumi_web_site lumi_web)
