# Installing the game and packaging it as a Debian package.
#
#   cmake --install build --prefix /usr/local       games/lumi, share/lumi-supermarket/ (the pack,
#                                                   with its screenshots), the .desktop file, the
#                                                   icons, the AppStream file, the manual page,
#                                                   share/doc/lumi-supermarket/ (copyright, changelog)
#   cd build && cpack -G DEB                        lumi-supermarket_<version>_<arch>.deb
#
# The program finds an installed pack through ../share/lumi-supermarket beside itself (see
# desktop/pack_search.h), so the prefix can be anything. Everything installed is readable by every
# user, whatever the umask of whoever installs it. The identity (LUMI_APP_ID, LUMI_HOMEPAGE,
# LUMI_MAINTAINER, LUMI_SCREENSHOTS_URL) is set in the top CMakeLists.txt.

# A game's program goes to games/ (Debian's place for them, on the PATH of /usr and /usr/local);
# bin suits a prefix whose games/ is on no PATH (~/.local).
set(LUMI_PROGRAM_INSTALL_DIR games CACHE STRING "Where under the prefix the program is installed (games or bin)")
set(LUMI_PACK_INSTALL_DIR share/lumi-supermarket)
set(LUMI_DOC_INSTALL_DIR share/doc/lumi-supermarket)
set(LUMI_ICON_SIZES 16 24 32 48 64 128 256 512)
# The pictures packaging/screenshots.txt takes, in the order the AppStream file lists them.
set(LUMI_SCREENSHOTS title shop trolley_yard waste_sorting)
set(LUMI_RELEASE_DATE 2026-12-24)

file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog LUMI_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT LUMI_CHANGELOG_TOP MATCHES "^lumi-supermarket \\(${LUMI_VERSION}\\) ")
  message(FATAL_ERROR "install: packaging/changelog does not start with version ${LUMI_VERSION}")
endif()

# The identity goes into file names, XML and the package's control file: refuse what would break
# them rather than write a file nothing can read.
if(NOT LUMI_APP_ID MATCHES "^[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z][A-Za-z0-9_]*)+$")
  message(FATAL_ERROR "LUMI_APP_ID \"${LUMI_APP_ID}\" is not a reverse domain name (letters, digits, _ and dots)")
endif()
foreach(url LUMI_HOMEPAGE LUMI_SCREENSHOTS_URL)
  if(NOT "${${url}}" STREQUAL "" AND NOT "${${url}}" MATCHES "^https?://[^ \t\r\n<>\"'&]+$")
    message(FATAL_ERROR "${url} \"${${url}}\" is not an http(s) address")
  endif()
endforeach()
if(NOT LUMI_MAINTAINER MATCHES "^[^<>\r\n]+ <[^<>@ \t\r\n]+@[^<>@ \t\r\n]+>$")
  message(FATAL_ERROR "LUMI_MAINTAINER \"${LUMI_MAINTAINER}\" is not \"Name <address>\"")
endif()

# --- the files that carry the identity, generated into build/packaging ----------------------------
set(LUMI_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(LUMI_METAINFO_URLS "")
if(LUMI_HOMEPAGE)
  set(LUMI_METAINFO_URLS "  <url type=\"homepage\">${LUMI_HOMEPAGE}</url>\n")
endif()
# AppStream wants a web address for every screenshot (appstreamcli rejects file paths and
# relative names alike), so the file lists the shipped pictures as screenshots where a packager
# publishes them (LUMI_SCREENSHOTS_URL), and otherwise names them in a comment.
set(LUMI_SCREENSHOT_CAPTIONS "The title screen" "The shop floor" "The trolley yard" "Sorting the rubbish")
if(LUMI_SCREENSHOTS_URL)
  string(REGEX REPLACE "/+$" "" LUMI_SCREENSHOTS_BASE "${LUMI_SCREENSHOTS_URL}")
  set(LUMI_METAINFO_SCREENSHOTS "  <screenshots>\n")
  foreach(shot caption IN ZIP_LISTS LUMI_SCREENSHOTS LUMI_SCREENSHOT_CAPTIONS)
    set(kind "")
    if(shot STREQUAL "title")
      set(kind " type=\"default\"")
    endif()
    string(APPEND LUMI_METAINFO_SCREENSHOTS
           "    <screenshot${kind}>\n      <caption>${caption}</caption>\n"
           "      <image type=\"source\" width=\"1024\" height=\"768\">${LUMI_SCREENSHOTS_BASE}/${shot}.png</image>\n"
           "    </screenshot>\n")
  endforeach()
  string(APPEND LUMI_METAINFO_SCREENSHOTS "  </screenshots>\n")
else()
  list(TRANSFORM LUMI_SCREENSHOTS APPEND ".png" OUTPUT_VARIABLE shots)
  list(JOIN shots " " shots)
  string(CONCAT LUMI_METAINFO_SCREENSHOTS
         "  <!-- Screenshots (1024 x 768), shipped in ${LUMI_PACK_INSTALL_DIR}/screenshots/: ${shots}.\n"
         "       Listed here only by a web address: configure with LUMI_SCREENSHOTS_URL. -->\n")
endif()
configure_file(${CMAKE_SOURCE_DIR}/packaging/lumi.desktop.in ${LUMI_PACKAGING_OUT}/${LUMI_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/lumi.metainfo.xml.in ${LUMI_PACKAGING_OUT}/${LUMI_APP_ID}.metainfo.xml
               @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/lumi.6.in ${LUMI_PACKAGING_OUT}/lumi.6 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog ${LUMI_PACKAGING_OUT}/changelog @ONLY)

# Debian wants the manual page and the changelog compressed as gzip -9n makes them (no name or
# time inside, so the package is the same on every build).
set(LUMI_GZIPPED)
foreach(doc lumi.6 changelog)
  add_custom_command(OUTPUT ${LUMI_PACKAGING_OUT}/${doc}.gz
                     COMMAND sh -c "gzip -9n < '${doc}' > '${doc}.gz'"
                     WORKING_DIRECTORY ${LUMI_PACKAGING_OUT}
                     DEPENDS ${LUMI_PACKAGING_OUT}/${doc}
                     VERBATIM)
  list(APPEND LUMI_GZIPPED ${LUMI_PACKAGING_OUT}/${doc}.gz)
endforeach()

# The screenshots, from the game itself: a headless script over the built pack. (In a sanitizer
# build the leak report is the tests' business, not the build's.)
set(LUMI_SCREENSHOTS_OUT ${CMAKE_BINARY_DIR}/screenshots)
set(LUMI_SCREENSHOT_FILES)
foreach(shot ${LUMI_SCREENSHOTS})
  list(APPEND LUMI_SCREENSHOT_FILES ${LUMI_SCREENSHOTS_OUT}/${shot}.png)
endforeach()
file(MAKE_DIRECTORY ${LUMI_SCREENSHOTS_OUT})
if(TARGET lumi)
  add_custom_command(OUTPUT ${LUMI_SCREENSHOT_FILES}
                     COMMAND ${CMAKE_COMMAND} -E env SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
                             $<TARGET_FILE:lumi> --headless --script ${CMAKE_SOURCE_DIR}/packaging/screenshots.txt
                     WORKING_DIRECTORY ${LUMI_SCREENSHOTS_OUT}
                     DEPENDS lumi ${CMAKE_BINARY_DIR}/assets.stamp ${CMAKE_SOURCE_DIR}/packaging/screenshots.txt
                     COMMENT "Taking the screenshots the package ships"
                     VERBATIM)
endif()
add_custom_target(packaging_files ALL DEPENDS ${LUMI_GZIPPED} ${LUMI_SCREENSHOT_FILES})

set(LUMI_READABLE OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(LUMI_RUNNABLE OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Folders the install makes on its way (bin/, share/icons/...) too, not only the ones named here;
# the last install step below also opens them against a private umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${LUMI_RUNNABLE})

if(TARGET lumi)
  install(TARGETS lumi RUNTIME DESTINATION ${LUMI_PROGRAM_INSTALL_DIR} PERMISSIONS ${LUMI_RUNNABLE})
endif()

# The pack, with the generator's list of its files (the program's sign that a folder is the pack);
# nothing half-written (".tmp-*") goes along.
install(DIRECTORY ${CMAKE_BINARY_DIR}/assets/ DESTINATION ${LUMI_PACK_INSTALL_DIR}
        FILE_PERMISSIONS ${LUMI_READABLE} DIRECTORY_PERMISSIONS ${LUMI_RUNNABLE}
        PATTERN ".tmp-*" EXCLUDE)

foreach(size ${LUMI_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/assets/App_Icon_${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${LUMI_APP_ID}.png
          PERMISSIONS ${LUMI_READABLE})
endforeach()
install(FILES ${LUMI_PACKAGING_OUT}/${LUMI_APP_ID}.desktop DESTINATION share/applications
        PERMISSIONS ${LUMI_READABLE})
install(FILES ${LUMI_PACKAGING_OUT}/${LUMI_APP_ID}.metainfo.xml DESTINATION share/metainfo
        PERMISSIONS ${LUMI_READABLE})
install(FILES ${LUMI_PACKAGING_OUT}/lumi.6.gz DESTINATION share/man/man6 PERMISSIONS ${LUMI_READABLE})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${LUMI_PACKAGING_OUT}/changelog.gz
        DESTINATION ${LUMI_DOC_INSTALL_DIR} PERMISSIONS ${LUMI_READABLE})
install(FILES ${LUMI_SCREENSHOT_FILES} DESTINATION ${LUMI_PACK_INSTALL_DIR}/screenshots
        PERMISSIONS ${LUMI_READABLE})

# A private umask (077) still makes the folders on the way 0700, whatever the permissions asked:
# every folder from the prefix down to what we installed gets read and enter rights for everyone
# added (never taken away), so another user can reach the game.
set(LUMI_INSTALLED_FOLDERS . ${LUMI_PROGRAM_INSTALL_DIR} share ${LUMI_PACK_INSTALL_DIR}
    ${LUMI_PACK_INSTALL_DIR}/screenshots share/applications share/metainfo share/man share/man/man6 share/doc
    ${LUMI_DOC_INSTALL_DIR} share/icons share/icons/hicolor)
foreach(size ${LUMI_ICON_SIZES})
  list(APPEND LUMI_INSTALLED_FOLDERS share/icons/hicolor/${size}x${size} share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(CODE "
  set(lumi_root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(lumi_folders)
  foreach(folder ${LUMI_INSTALLED_FOLDERS})
    list(APPEND lumi_folders \"\${lumi_root}/\${folder}\")
  endforeach()
  execute_process(COMMAND chmod a+rx \${lumi_folders} RESULT_VARIABLE lumi_rc)
  if(NOT lumi_rc EQUAL 0)
    message(WARNING \"install: could not open the folders of \${lumi_root} to every user\")
  endif()
")

# --- the Debian package -----------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumi-supermarket)
set(CPACK_PACKAGE_VERSION ${LUMI_VERSION})
set(CPACK_PACKAGE_VENDOR "The Lumi's Supermarket developers")
set(CPACK_PACKAGE_CONTACT "${LUMI_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LUMI_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "touch game for young children in a supermarket")
# One string: a CMake list here would reach the control file joined with ";".
set(CPACK_PACKAGE_DESCRIPTION
    "Customers walk into Lumi's shop and wait at its stations; each station\nopens a short, voiced game that ends in a celebration. Nothing to read,\nno advertising, no purchases, and nothing collected: the game keeps only\nits settings on the computer and has no network code.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(LUMI_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${LUMI_HOMEPAGE}")
endif()
# The program without its debug symbols (there is no -dbgsym package).
set(CPACK_STRIP_FILES ON)
# The libraries the program links (SDL2 and its image and ttf parts, Box2D, pugixml, zlib, the C++
# runtime) come from dpkg-shlibdeps; SDL opens the OpenGL driver at run time and the sound code
# SDL_mixer (engine/audio/mixer_library.cpp), so those are named here. xdg-utils opens the privacy
# page (a file of the pack) in the browser.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, libgl1-mesa-dri, libsdl2-mixer-2.0-0 (>= 2.6)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# Files and folders as everyone may read them, whoever builds the package.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${LUMI_RUNNABLE})
include(CPack)

# --- the test: install into a temporary prefix and play from there as another user -----------------
if(LUMI_BUILD_TESTS AND TARGET lumi)
  if(NOT LUMI_INSTALL_PYTHON)
    find_program(LUMI_INSTALL_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  endif()
  add_test(NAME install_and_package
           COMMAND ${LUMI_INSTALL_PYTHON} ${CMAKE_SOURCE_DIR}/tests/install/check_install.py
                   --build ${CMAKE_BINARY_DIR} --cmake ${CMAKE_COMMAND} --cpack ${CMAKE_CPACK_COMMAND}
                   --app-id ${LUMI_APP_ID} --version ${LUMI_VERSION} --icon-sizes "${LUMI_ICON_SIZES}"
                   --program-dir ${LUMI_PROGRAM_INSTALL_DIR} --maintainer "${LUMI_MAINTAINER}" --homepage "${LUMI_HOMEPAGE}"
                   --screenshots "${LUMI_SCREENSHOTS}" --screenshots-url "${LUMI_SCREENSHOTS_URL}")
  set_tests_properties(install_and_package PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE
                       ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
endif()
