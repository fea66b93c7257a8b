# The browser build's libraries: Debian's sources cross-built by scripts/build_web.sh into
# LUMI_WEB_PREFIX. They are linked by path under the names the desktop build finds them by, so
# the folder libraries are declared once for both; emcc never reaches for its own ports.
if(NOT LUMI_WEB_PREFIX)
  message(FATAL_ERROR "the browser build needs LUMI_WEB_PREFIX (scripts/build_web.sh sets it)")
endif()

function(lumi_web_import target)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(libs "")
  foreach(lib ${ARG_LIBS})
    list(APPEND libs ${LUMI_WEB_PREFIX}/lib/${lib})
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs}"
                                              INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}")
endfunction()

# SDL's headers are included as <SDL.h> (the desktop's pkg-config gives .../include/SDL2).
lumi_web_import(PkgConfig::SDL2
  LIBS libSDL2_ttf.a libSDL2_mixer.a libSDL2_image.a libfreetype.a libSDL2.a
  INCLUDES ${LUMI_WEB_PREFIX}/include/SDL2 ${LUMI_WEB_PREFIX}/include)
lumi_web_import(box2d::box2d LIBS libbox2d.a INCLUDES ${LUMI_WEB_PREFIX}/include)
lumi_web_import(pugixml::pugixml LIBS libpugixml.a INCLUDES ${LUMI_WEB_PREFIX}/include)
lumi_web_import(ZLIB::ZLIB LIBS libz.a INCLUDES ${LUMI_WEB_PREFIX}/include)
# nlohmann-json is headers only: the host's copy is the same for every architecture.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set(lumi_web_json_root ${CMAKE_BINARY_DIR}/web_json_include)
file(MAKE_DIRECTORY ${lumi_web_json_root})
if(NOT EXISTS ${lumi_web_json_root}/nlohmann)
  file(CREATE_LINK /usr/include/nlohmann ${lumi_web_json_root}/nlohmann SYMBOLIC)
endif()
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${lumi_web_json_root})
# No threads in the page: the game has a single-threaded path for everything.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

set(LUMI_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(LUMI_BUILD_BENCH OFF CACHE BOOL "" FORCE)
# The code stays optimised for speed (-O3): -Oz would save 50 KB of a first visit's download but
# costs the start 15 ms before the first picture, the game's start-up being its own code.
# Exceptions as WebAssembly's own instructions: emulated through JavaScript, every call that might
# throw is a round trip through the page's code, which costs download and time.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
