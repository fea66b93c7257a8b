# Installing the game and packaging it as a Debian package.
#
#   cmake --install build --prefix /usr/local       bin/lumi, share/lumi-supermarket/ (the pack),
#                                                   the .desktop file, the icons, the AppStream file
#   cd build && cpack -G DEB                        lumi-supermarket_<version>_<arch>.deb
#
# The program finds an installed pack through ../share/lumi-supermarket beside itself (see
# desktop/pack_search.h), so the prefix can be anything. Everything installed is readable by every
# user, whatever the umask of whoever installs it.

set(LUMI_APP_ID example.lumis_supermarket.LumisSupermarket)
set(LUMI_PACK_INSTALL_DIR share/lumi-supermarket)
set(LUMI_ICON_SIZES 16 24 32 48 64 128 256 512)

# One version for the program, the package and the AppStream release list: desktop/version.h.
file(STRINGS ${CMAKE_SOURCE_DIR}/desktop/version.h LUMI_VERSION_LINE REGEX "^#define LUMI_VERSION ")
string(REGEX REPLACE "^#define LUMI_VERSION \"([^\"]+)\".*" "\\1" LUMI_VERSION "${LUMI_VERSION_LINE}")
if(NOT LUMI_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "install: no version found in desktop/version.h")
endif()

set(LUMI_READABLE OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(LUMI_RUNNABLE OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Folders the install makes on its way (bin/, share/icons/...) too, not only the ones named here;
# the last install step below also opens them against a private umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${LUMI_RUNNABLE})

if(TARGET lumi)
  install(TARGETS lumi RUNTIME DESTINATION bin PERMISSIONS ${LUMI_RUNNABLE})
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
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${LUMI_APP_ID}.desktop DESTINATION share/applications
        PERMISSIONS ${LUMI_READABLE})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${LUMI_APP_ID}.metainfo.xml DESTINATION share/metainfo
        PERMISSIONS ${LUMI_READABLE})

# A private umask (077) still makes the folders on the way 0700, whatever the permissions asked:
# every folder from the prefix down to what we installed gets read and enter rights for everyone
# added (never taken away), so another user can reach the game.
set(LUMI_INSTALLED_FOLDERS . bin share ${LUMI_PACK_INSTALL_DIR} share/applications share/metainfo share/icons
    share/icons/hicolor)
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
set(CPACK_PACKAGE_VENDOR "The Lumi's Supermarket team")
set(CPACK_PACKAGE_CONTACT "The Lumi's Supermarket team <games@lumis-supermarket.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "touch game for young children in a supermarket")
set(CPACK_PACKAGE_DESCRIPTION
    "Customers walk into Lumi's shop and wait at its stations; each station opens a short, voiced\n"
    "game that ends in a celebration. Nothing to read, no advertising, no purchases.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.lumis-supermarket.example/)
# The libraries the program links (SDL2 and its image and ttf parts, Box2D, pugixml, zlib, the C++
# runtime) come from dpkg-shlibdeps; SDL opens the OpenGL driver at run time and the sound code
# SDL_mixer (engine/audio/mixer_library.cpp), so those are named here. xdg-utils opens the privacy
# page in the browser.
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
                   --app-id ${LUMI_APP_ID} --version ${LUMI_VERSION} --icon-sizes "${LUMI_ICON_SIZES}")
  set_tests_properties(install_and_package PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE
                       ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
endif()
