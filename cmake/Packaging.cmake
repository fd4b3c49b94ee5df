# Installation layout and the Debian package (`make package`, or `cpack -G DEB` in the build
# directory). The version everywhere is PROJECT_VERSION: the package's, the manual pages', the
# AppStream release and the changelog entry's, as for the About box and netvane-sim --version.

include(GNUInstallDirs)

# Date of the release that PROJECT_VERSION names, for the manual pages, the AppStream release
# and the changelog trailer. Change it together with the version.
set(NETVANE_RELEASE_DATE "2026-12-16")
set(NETVANE_RELEASE_DATE_RFC2822 "Wed, 16 Dec 2026 00:00:00 +0000")

set(NETVANE_MAINTAINER "The Netvane developers <devel@netvane.invalid>"
    CACHE STRING "Maintainer field of the Debian package and its changelog")
set(NETVANE_APPSTREAM_ID "org.netvane.netvane"
    CACHE STRING "AppStream component id (the metainfo file is <id>.metainfo.xml)")
set(NETVANE_SCREENSHOT_URL ""
    CACHE STRING "Web address of docs/netvane.png for the AppStream screenshot (empty: none)")

set(_pkg_src ${PROJECT_SOURCE_DIR}/res)
set(_pkg_out ${PROJECT_BINARY_DIR}/package-files)
file(MAKE_DIRECTORY ${_pkg_out})

# Compresses `input` to `output` the Debian way: best compression, no name or time stamp.
function(netvane_gzip input output)
  execute_process(COMMAND gzip -9n -c ${input} OUTPUT_FILE ${output} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip ${input}: ${rc}")
  endif()
endfunction()

# Manual pages. configure_file makes CMake run again when a source page changes.
foreach(page netvane netvane-sim netvane-cli)
  configure_file(${_pkg_src}/man/${page}.1.in ${_pkg_out}/${page}.1 @ONLY)
  netvane_gzip(${_pkg_out}/${page}.1 ${_pkg_out}/${page}.1.gz)
  install(FILES ${_pkg_out}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# Changelog: the package is native (its version is the project's), so the Debian changelog is
# changelog.gz.
set(CPACK_PACKAGE_CONTACT "${NETVANE_MAINTAINER}")
configure_file(${_pkg_src}/debian/changelog.in ${_pkg_out}/changelog @ONLY)
netvane_gzip(${_pkg_out}/changelog ${_pkg_out}/changelog.gz)

# AppStream metadata. A screenshot entry needs a web address, so without one the caption stays
# a comment until the project publishes docs/netvane.png.
set(_shot_caption "The Netvane dialog with the devices it found and the settings of one")
if(NETVANE_SCREENSHOT_URL)
  set(NETVANE_APPSTREAM_SCREENSHOTS
      "  <screenshots>\n    <screenshot type=\"default\">\n      <caption>${_shot_caption}</caption>\n      <image>${NETVANE_SCREENSHOT_URL}</image>\n    </screenshot>\n  </screenshots>")
else()
  set(NETVANE_APPSTREAM_SCREENSHOTS
      "  <!-- Screenshot: docs/netvane.png, \"${_shot_caption}\"; set NETVANE_SCREENSHOT_URL to its web address. -->")
endif()
set(_metainfo ${_pkg_out}/${NETVANE_APPSTREAM_ID}.metainfo.xml)
configure_file(${_pkg_src}/netvane.metainfo.xml.in ${_metainfo} @ONLY)

# The programs: the whole global offset table read-only after start-up (a handful of
# relocations, so start-up does not notice).
foreach(program netvane netvane-sim netvane-cli)
  target_link_options(${program} PRIVATE LINKER:-z,relro,-z,now)
endforeach()
install(TARGETS netvane netvane-sim netvane-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (as the package's) also drops the compilers' version notes, as dh_strip
# does.
if(CMAKE_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program netvane netvane-sim netvane-cli)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
          RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
          message(FATAL_ERROR \"objcopy \${program}: \${rc}\")
        endif()
      endforeach()
    endif()")
endif()
# Bash completion of the command line, where bash-completion looks for it.
install(FILES ${_pkg_src}/completion/netvane-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${_pkg_src}/netvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
  install(FILES ${_pkg_src}/icons/netvane-${size}x${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME netvane.png)
endforeach()
install(FILES ${_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_pkg_src}/debian/copyright ${_pkg_out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/netvane)

# The Debian package. Packing (and installing) builds nothing: `make package` builds first,
# and the package test packs what `make test` has just built without touching the build.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME netvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${NETVANE_COMPANY}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find network devices and set their IP configuration")
set(CPACK_PACKAGE_DESCRIPTION
    "Netvane finds the devices on the local network (cameras, controllers and
small embedded boxes of two device families) by UDP discovery, lists them,
and sets their IPv4 and IPv6 configuration. Every change is acknowledged by
the device and followed by a fresh discovery, so the list shows what the
device now uses.

It sends its requests out of the one network adapter that the user chooses,
by broadcast or by a sweep of one /24 subnet, and needs no root rights.

netvane-cli does the same from a terminal or a script: discovery with
JSON or CSV output, configuration of one device, batch provisioning from
a CSV plan, and a diagnosis of why nothing was found.

The package also contains netvane-sim, which plays simulated devices on a
network interface, for trying Netvane out on a private test network.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
