# SPDX-License-Identifier: GPL-3.0-or-later
# Installing the reader and packing it as a Debian package (cpack -G DEB, from a release build;
# scripts/build-package.sh does both). CPack rather than a debian/ folder: the package comes
# from the same install rules and options as any build (a publisher's archive is one -D), with
# no second description of the build to keep in step; dpkg-shlibdeps still finds the libraries.
#
# The program folder is installed whole into lib/kavresh: the reader, the archive helper,
# DB/, Htm/ and Pics/ stay side by side, since the reader finds them beside its own file.
# bin/kavresh and bin/kavresh-query are relative links into it; the program folder is the
# folder of the real file, so both find their helper and data through the link.

set(KAVRESH_APP_ID org.example.kavresh.Reader)
set(KAVRESH_RELEASE_DATE 2026-12-12)
set(KAVRESH_MAINTAINER "Kavresh reader developers <developers@kavresh.example.org>")
set(KAVRESH_HOMEPAGE https://kavresh.example.org/)

set(program_dest lib/kavresh)
set(packaging_dir ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_dir})

install(TARGETS kavresh kavresh-jet-reader kavresh-query RUNTIME DESTINATION ${program_dest})
install(TARGETS kavresh-build-archive RUNTIME DESTINATION bin)

get_property(program_data GLOBAL PROPERTY KAVRESH_PROGRAM_DATA)
foreach(file ${program_data})
  file(RELATIVE_PATH relative ${KAVRESH_PROGRAM_DIR} ${file})
  get_filename_component(subdir ${relative} DIRECTORY)
  install(FILES ${file} DESTINATION ${program_dest}/${subdir})
endforeach()

file(RELATIVE_PATH bin_to_program /usr/bin /usr/${program_dest})
foreach(command kavresh kavresh-query)
  file(CREATE_LINK ${bin_to_program}/${command} ${packaging_dir}/${command} SYMBOLIC)
  install(FILES ${packaging_dir}/${command} DESTINATION bin)
endforeach()

# Desktop integration: menu entry, AppStream metadata, icons.
set(desktop_src ${PROJECT_SOURCE_DIR}/data/desktop)
install(FILES ${desktop_src}/${KAVRESH_APP_ID}.desktop DESTINATION share/applications)
configure_file(${desktop_src}/${KAVRESH_APP_ID}.metainfo.xml.in
               ${packaging_dir}/${KAVRESH_APP_ID}.metainfo.xml @ONLY)
install(FILES ${packaging_dir}/${KAVRESH_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/data/art/app-icon.svg
        DESTINATION share/icons/hicolor/scalable/apps RENAME ${KAVRESH_APP_ID}.svg)
foreach(size 48 128 256)
  install(FILES ${desktop_src}/icons/app-icon-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${KAVRESH_APP_ID}.png)
endforeach()

# Manual pages and the package's documents, compressed as Debian wants them (gzip -9n: no
# name or time stamp in the file, so the package builds the same twice).
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(pair "RFC2822=-R" "MONTH=+%B %Y")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 format)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -u -d ${KAVRESH_RELEASE_DATE} ${format}
                  OUTPUT_VARIABLE KAVRESH_RELEASE_${name} OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set(compressed)
function(kavresh_compressed source name destination)
  configure_file(${source} ${packaging_dir}/${name} @ONLY)
  add_custom_command(
    OUTPUT ${packaging_dir}/${name}.gz
    COMMAND ${GZIP_PROGRAM} -9nf -k ${name}
    DEPENDS ${packaging_dir}/${name}
    WORKING_DIRECTORY ${packaging_dir}
    VERBATIM)
  install(FILES ${packaging_dir}/${name}.gz DESTINATION ${destination})
  set(compressed ${compressed} ${packaging_dir}/${name}.gz PARENT_SCOPE)
endfunction()
foreach(command kavresh kavresh-build-archive kavresh-query)
  kavresh_compressed(${PROJECT_SOURCE_DIR}/data/man/${command}.1 ${command}.1 share/man/man1)
endforeach()
kavresh_compressed(${desktop_src}/changelog.in changelog share/doc/kavresh)
add_custom_target(kavresh_packaging_files ALL DEPENDS ${compressed})
install(FILES ${desktop_src}/copyright DESTINATION share/doc/kavresh)
install(FILES ${desktop_src}/lintian-overrides DESTINATION share/lintian/overrides RENAME kavresh)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavresh)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${KAVRESH_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for the archive of the Persian periodical Kavresh")
set(CPACK_PACKAGE_DESCRIPTION
    "Browse the issues of the Persian periodical Kavresh (مجله کاورش) and
their articles in a catalogue, read an article in a right-to-left page,
find and highlight a term in it, search the whole archive by title, text
and author, choose the reading font, print, and send an article to
LibreOffice Writer.

The package also holds kavresh-build-archive, which writes an archive
from article source files, and kavresh-query, which prints rows of an
archive as JSON lines.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KAVRESH_HOMEPAGE})
# Libraries come from the binaries; the page names these fonts, the toolkit's own words
# (buttons, the print dialog) come in Persian from Qt's translations, and the word processor
# that articles are sent to is recommended, since reading works without it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-noto-core, fonts-farsiweb, fonts-dejavu-core, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-writer")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
