# Run with cmake -P when the program is built: gathers the program, exactly
# the libraries that it and its Qt plugins load (read from their import
# tables; Windows' own are left to Windows), and those plugins, strips them
# all, and makes the zip and the installer of them.
#
# In: program, plugins, dll_dirs, objdump, strip, stage, icon, installer,
# folder (the zip's top folder) and packages (the installer's and the zip's
# paths).
set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND ${objdump})
file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES ${program}
    MODULES ${plugins}
    DIRECTORIES ${dll_dirs}
    RESOLVED_DEPENDENCIES_VAR libraries
    UNRESOLVED_DEPENDENCIES_VAR system_libraries)
if(NOT libraries)
    message(FATAL_ERROR "Found none of the libraries that ${program} loads in ${dll_dirs}")
endif()

file(REMOVE_RECURSE ${stage})
set(top ${stage}/${folder})
file(COPY ${program} ${libraries} DESTINATION ${top})
foreach(plugin IN LISTS plugins)
    cmake_path(GET plugin PARENT_PATH kind)
    cmake_path(GET kind FILENAME kind)
    file(COPY ${plugin} DESTINATION ${top}/${kind})
endforeach()
file(GLOB_RECURSE binaries ${top}/*.exe ${top}/*.dll)
foreach(binary IN LISTS binaries)
    execute_process(COMMAND ${strip} --strip-unneeded ${binary} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# What the installer installs and the uninstaller removes, file by file, so
# that nothing else in the folder that the user picks is ever removed.
set(install_list "")
set(remove_list "")
set(folders "")
set(size 0)
foreach(binary IN LISTS binaries)
    cmake_path(RELATIVE_PATH binary BASE_DIRECTORY ${top} OUTPUT_VARIABLE name)
    cmake_path(GET name PARENT_PATH folder_name)
    string(REPLACE "/" "\\" windows_name "${name}")
    set(out_path "$INSTDIR")
    if(folder_name)
        string(REPLACE "/" "\\" windows_folder "${folder_name}")
        set(out_path "$INSTDIR\\${windows_folder}")
        list(APPEND folders ${windows_folder})
    endif()
    string(APPEND install_list "SetOutPath \"${out_path}\"\nFile \"${binary}\"\n")
    string(APPEND remove_list "Delete \"$INSTDIR\\${windows_name}\"\n")
    file(SIZE ${binary} binary_size)
    math(EXPR size "${size} + ${binary_size}")
endforeach()
string(APPEND install_list "SetOutPath \"$INSTDIR\"\n")
list(REMOVE_DUPLICATES folders)
foreach(folder_name IN LISTS folders)
    string(APPEND remove_list "RMDir \"$INSTDIR\\${folder_name}\"\n")
endforeach()
file(WRITE ${stage}/files.nsh "${install_list}")
file(WRITE ${stage}/remove.nsh "${remove_list}")
math(EXPR size_kib "(${size} + 1023) / 1024")

list(GET packages 0 setup)
list(GET packages 1 zip)
file(REMOVE ${setup} ${zip})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip -- ${folder}
    WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND makensis -V2 -NOCD -DLISTS=${stage} -DICON=${icon} -DSETUP=${setup}
                        -DSIZE_KIB=${size_kib} ${installer}
    COMMAND_ERROR_IS_FATAL ANY)
