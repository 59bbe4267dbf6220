# Run with cmake -P when the program is built: gathers the program, exactly
# the libraries that it and its Qt plugins load (read from their import
# tables; Windows' own are left to Windows), and those plugins, strips them
# all, and makes the zip and the installer of them.
#
# In: program, plugins, dll_dirs, objdump, strip, stage, icon, installer,
# folder (the zip's top folder) and packages (the installer's and the zip's
# paths).
cmake_policy(VERSION 3.25)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND ${objdump})
# On a Linux file system CMake leaves libraries with capitals in their names,
# such as Qt6Core.dll, unresolved: each name it cannot find is looked for
# again here, whatever its case, and what that finds is read in turn.
set(candidates "")
foreach(dir IN LISTS dll_dirs)
    file(GLOB dlls ${dir}/*.dll)
    list(APPEND candidates ${dlls})
endforeach()
set(libraries "")
set(modules ${plugins})
while(modules)
    file(GET_RUNTIME_DEPENDENCIES
        EXECUTABLES ${program}
        MODULES ${modules}
        DIRECTORIES ${dll_dirs}
        RESOLVED_DEPENDENCIES_VAR resolved
        UNRESOLVED_DEPENDENCIES_VAR unresolved)
    list(APPEND libraries ${resolved})
    set(new_modules "")
    foreach(name IN LISTS unresolved)
        string(TOLOWER "${name}" name)
        foreach(candidate IN LISTS candidates)
            cmake_path(GET candidate FILENAME candidate_name)
            string(TOLOWER "${candidate_name}" candidate_name)
            if(candidate_name STREQUAL name AND NOT candidate IN_LIST libraries)
                list(APPEND libraries ${candidate})
                list(APPEND new_modules ${candidate})
            endif()
        endforeach()
    endforeach()
    set(modules ${new_modules})
endwhile()
list(REMOVE_DUPLICATES libraries)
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
# strip stamps each program and library it writes with the time, or with
# SOURCE_DATE_EPOCH (and the header's checksum, made over the whole file,
# follows): whatever the linker put there, the release's date is what
# Windows reads.
include(${CMAKE_CURRENT_LIST_DIR}/../sourcedate.cmake)
file(GLOB_RECURSE binaries ${top}/*.exe ${top}/*.dll)
foreach(binary IN LISTS binaries)
    execute_process(COMMAND ${strip} --strip-unneeded ${binary} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# The zip keeps each file's mode and time, and the installer each file's
# time: the release's date, and modes that no umask has changed.
set(mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(CHMOD_RECURSE ${top} FILE_PERMISSIONS ${mode} DIRECTORY_PERMISSIONS ${mode})
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${stage} ${top}/*)
list(PREPEND entries ${folder})
execute_process(COMMAND touch -d @${source_date_epoch} ${entries}
    WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)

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
# Info-ZIP's zip stores the entries in the order given, and with -X nothing
# of the user who packs them (owner, and times beside the one a zip must
# have); that one it stores as the local time, which here is UTC.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 zip -q -X ${zip} ${entries}
    WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND makensis -V2 -NOCD -DLISTS=${stage} -DICON=${icon} -DSETUP=${setup}
                        -DSIZE_KIB=${size_kib} ${installer}
    COMMAND_ERROR_IS_FATAL ANY)
