# The program as a desktop application on Linux, and its .deb.

# The .deb is Debian's; where no dpkg is on the PATH (not a Debian system) the
# program still builds and installs.
find_program(DPKG dpkg NO_CACHE NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH NO_CMAKE_SYSTEM_PATH)
if(DPKG)
    # Debian's name for the architecture built for: this machine's, or in a
    # cross build the one of the compiler's multiarch folder.
    if(CMAKE_CROSSCOMPILING)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env CC=${CMAKE_CXX_COMPILER}
                                dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
            OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    else()
        execute_process(COMMAND ${DPKG} --print-architecture
            OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    endif()
    # The package's identity inside the executable, as an ELF .note.package
    # that readelf and systemd-coredump read.
    set(package_metadata
        "{\"type\":\"deb\",\"name\":\"${PROJECT_NAME}\",\"version\":\"${PROJECT_VERSION}\",\"architecture\":\"${architecture}\"}")
    target_link_options(colour-explorer PRIVATE "SHELL:-Xlinker '--package-metadata=${package_metadata}'")
else()
    message(STATUS "dpkg not found: no Debian package, and no package note in the program")
endif()

# The icon in the hicolor theme: drawn at each size that desktops and
# software centres ask for (the 32 pixels are the window's own icon), and
# scalable. 256x256@2 holds 512 pixels, for a display at twice the usual
# scale.
set(theme_folder ${CMAKE_CURRENT_BINARY_DIR}/hicolor)
set(theme_icons)
foreach(size 16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256 256x256@2 512x512)
    string(REGEX MATCH "^[0-9]+" pixels ${size})
    if(size MATCHES "@2$")
        math(EXPR pixels "${pixels} * 2")
    endif()
    set(icon ${theme_folder}/${size}/apps/${application_id}.png)
    add_custom_command(OUTPUT ${icon}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${theme_folder}/${size}/apps
        COMMAND drawicon ${icon} ${pixels}
        DEPENDS drawicon
        COMMENT "Drawing the theme's icon for ${size}")
    list(APPEND theme_icons ${icon})
endforeach()
add_custom_command(OUTPUT ${theme_folder}/scalable/apps/${application_id}.svg
    COMMAND ${CMAKE_COMMAND} -E make_directory ${theme_folder}/scalable/apps
    COMMAND drawicon ${theme_folder}/scalable/apps/${application_id}.svg
    DEPENDS drawicon
    COMMENT "Drawing the theme's scalable icon")
list(APPEND theme_icons ${theme_folder}/scalable/apps/${application_id}.svg)
add_custom_target(theme_icons ALL DEPENDS ${theme_icons})

# Each release in the metainfo, newest first, as the changelog gives it: its
# version, its day and its notes, one list item for each entry's "*". The
# notes are kept as text, not as a CMake list, which a ";" in one would split.
file(STRINGS changelog changelog_lines)
set(releases "")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
foreach(line IN LISTS changelog_lines)
    string(REPLACE "&" "&amp;" line "${line}")
    string(REPLACE "<" "&lt;" line "${line}")
    string(REPLACE ">" "&gt;" line "${line}")
    if(line MATCHES "^[^ ]+ \\(([^)]+)\\) ")
        set(release_version ${CMAKE_MATCH_1})
        set(items "")
    elseif(line MATCHES "^  \\* (.*)$")
        if(items)
            string(APPEND items "</li>\n")
        endif()
        string(APPEND items "          <li>${CMAKE_MATCH_1}")
    elseif(line MATCHES "^    (.*)$")
        string(APPEND items " ${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
        set(day ${CMAKE_MATCH_1})
        set(year ${CMAKE_MATCH_3})
        list(FIND months ${CMAKE_MATCH_2} month)
        math(EXPR month "${month} + 1")
        string(REGEX REPLACE "^(.)$" "0\\1" month ${month})
        string(REGEX REPLACE "^(.)$" "0\\1" day ${day})
        if(items)
            string(APPEND items "</li>\n")
        endif()
        string(APPEND releases "    <release version=\"${release_version}\" date=\"${year}-${month}-${day}\">\n"
            "      <description>\n        <ul>\n${items}        </ul>\n      </description>\n    </release>\n")
    endif()
endforeach()
# The project's own address, which a release replaces, like the homepage
# (see "Before a release" in docs/packaging.md).
set(screenshot_url ${PROJECT_HOMEPAGE_URL}screenshot.png)
set(developer_id org.example)
# AppStream 1.0 names the developer in a <developer> with an id, and tells
# of the <developer_name> that came before as outdated; earlier versions
# (Debian 12's) know only <developer_name>. Each validator and catalogue
# generator is given the one its AppStream reads.
execute_process(COMMAND appstreamcli --version OUTPUT_VARIABLE appstream_version ERROR_QUIET)
if(appstream_version MATCHES "AppStream version: 0\\.")
    set(developer "  <developer_name>${publisher}</developer_name>")
else()
    set(developer "  <developer id=\"${developer_id}\">\n    <name>${publisher}</name>\n  </developer>")
endif()
configure_file(desktop-entry.desktop.in ${application_id}.desktop @ONLY)
configure_file(metainfo.xml.in ${application_id}.metainfo.xml @ONLY)
configure_file(colour-explorer.1.in colour-explorer.1 @ONLY)
configure_file(changelog changelog COPYONLY)

# The manual page and the changelog are installed compressed, as Debian wants
# them; -n leaves the file's name and time out, so each build gives the same
# bytes.
set(compressed)
foreach(file colour-explorer.1 changelog)
    set(plain ${CMAKE_CURRENT_BINARY_DIR}/${file})
    add_custom_command(OUTPUT ${plain}.gz
        COMMAND gzip -9nfk ${plain}
        DEPENDS ${plain}
        COMMENT "Compressing ${file}")
    list(APPEND compressed ${plain}.gz)
endforeach()
add_custom_target(compressed_documents ALL DEPENDS ${compressed})

# The folders that installing makes take their modes from the umask unless
# told; the package holds them as Debian wants them whatever it is.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Qt's project setup points the installed program at $ORIGIN/../lib; it
# installs no libraries of its own, and Debian does not want an RPATH.
set_target_properties(colour-explorer PROPERTIES INSTALL_RPATH "")
install(TARGETS colour-explorer)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${application_id}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${theme_folder}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${application_id}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/colour-explorer.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

# In an included file, return() goes back to the file that included it.
if(NOT DPKG)
    return()
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Colour Explorer maintainers <maintainers@example.org>")
set(CPACK_PACKAGE_DESCRIPTION [[
Shows, exactly, what red, green and blue values and cyan, magenta, yellow
and black ink settings look like, in one fixed window with two independent
panels worked with scroll bars.]])
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cpackproject.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${architecture})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's Wayland platform plugin, which shlibdeps cannot see: without it the
# program runs through Xwayland, or not at all where there is none. In a
# GNOME session the program shows its window through Xwayland, where mutter
# frames it; without Xwayland it falls back to Qt's own title bar.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xwayland")
include(CPack)

# The package test, which makes the package with the settings above.
if(BUILD_TESTING)
    add_subdirectory(${PROJECT_SOURCE_DIR}/tests/packaging ${PROJECT_BINARY_DIR}/tests/packaging)
endif()
