# `cmake --install build --prefix P` lays the game out as a Linux desktop
# expects it, and `cpack -G DEB` (scripts/package) wraps the same tree:
#   P/bin/junqi, P/bin/junqi-ops
#   P/share/junqi/          tables, the operator's default configuration, sounds
#   P/share/applications/   desktop entry      P/share/metainfo/  AppStream
#   P/share/icons/hicolor/  the icon at each size      P/share/man/man6/junqi.6
# The game finds P/share/junqi from its own executable, so the tree can move.

# Everything installed, and nothing else (tests, benchmarks): what
# scripts/package builds.
add_custom_target(junqi_dist)
add_dependencies(junqi_dist junqi_sounds junqi_icons)
foreach(program junqi junqi-ops)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    add_dependencies(junqi_dist ${program})
  endif()
endforeach()

install(DIRECTORY ${JUNQI_DATA_DIR}/ DESTINATION ${JUNQI_INSTALL_DATADIR})
install(DIRECTORY ${JUNQI_GEN_DATA_DIR}/Sounds DESTINATION ${JUNQI_INSTALL_DATADIR}
  FILES_MATCHING PATTERN "*.wav")

foreach(size ${JUNQI_ICON_SIZES})
  install(FILES ${JUNQI_ICON_DIR}/${size}x${size}/${JUNQI_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/dist/${JUNQI_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${JUNQI_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The man page carries the version; compressed as Debian keeps man pages.
configure_file(${CMAKE_SOURCE_DIR}/dist/junqi.6 ${CMAKE_BINARY_DIR}/man/junqi.6 @ONLY)
find_program(JUNQI_GZIP gzip)
if(JUNQI_GZIP)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/junqi.6.gz
    COMMAND ${JUNQI_GZIP} -9nkf ${CMAKE_BINARY_DIR}/man/junqi.6
    DEPENDS ${CMAKE_BINARY_DIR}/man/junqi.6
    COMMENT "Compressing the man page")
  add_custom_target(junqi_man ALL DEPENDS ${CMAKE_BINARY_DIR}/man/junqi.6.gz)
  add_dependencies(junqi_dist junqi_man)
  install(FILES ${CMAKE_BINARY_DIR}/man/junqi.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  install(FILES ${CMAKE_BINARY_DIR}/man/junqi.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

# Debian package: its dependencies are worked out by dpkg-shlibdeps from the
# libraries the programs link, plus the Chinese font the game draws with.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME junqi)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "land-battle chess (陆军棋) against the computer")
set(CPACK_PACKAGE_DESCRIPTION "Single-player land-battle chess, the two-army Chinese military chess
on 5 x 12 points with railway, safe camps and headquarters, against a
computer opponent whose pieces stay hidden. After every move the side
that moved uses one of eight battle skills; gold, tasks, achievements
and a sign-in are kept in a local profile.")
set(JUNQI_PACKAGE_CONTACT "junqi developers <junqi@localhost>" CACHE STRING
  "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${JUNQI_PACKAGE_CONTACT}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL_image, SDL_mixer and libcurl are opened with dlopen at first use, so
# dpkg-shlibdeps cannot see them: they are named here, at the versions built against.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, \
libsdl2-image-2.0-0 (>= ${SDL2_MEDIA_SDL2_image_VERSION}), \
libsdl2-mixer-2.0-0 (>= ${SDL2_MEDIA_SDL2_mixer_VERSION}), \
libcurl4 (>= ${CURL_VERSION_STRING})")
include(CPack)
