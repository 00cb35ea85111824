# Lays out the DOS folder and its archive:
#   FOLDER/MERIDOV.COM, FOLDER/DATA/*.*, FOLDER/README.TXT, FOLDER/FILE_ID.DIZ
#   ZIP: the same files at its root.
# File names in capitals, as DOS keeps them; the texts in code page 437 with
# CR LF line ends; FILE_ID.DIZ held to what archive lists show (10 lines of
# 45 characters); the archive's dates fixed, so that it is the same bytes on
# every build. Needs iconv and zip.
#   cmake -DCOM=... -DDATA=... -DTEXTS=... -DFOLDER=... -DZIP=... -P make_dist.cmake
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER}/DATA)
file(COPY_FILE ${COM} ${FOLDER}/MERIDOV.COM)

file(GLOB data_files ${DATA}/*)
list(SORT data_files)
set(members MERIDOV.COM)
foreach(f IN LISTS data_files)
    get_filename_component(name ${f} NAME)
    string(TOUPPER ${name} upper)
    file(COPY_FILE ${f} ${FOLDER}/DATA/${upper})
    list(APPEND members DATA/${upper})
endforeach()

foreach(text README.TXT FILE_ID.DIZ)
    file(READ ${TEXTS}/${text} utf8)
    string(REPLACE "\n" "\r\n" utf8 "${utf8}")
    file(WRITE ${FOLDER}/${text}.utf8 "${utf8}")
    execute_process(COMMAND iconv -f UTF-8 -t CP437 ${FOLDER}/${text}.utf8
        OUTPUT_FILE ${FOLDER}/${text} RESULT_VARIABLE failed)
    file(REMOVE ${FOLDER}/${text}.utf8)
    if(failed)
        message(FATAL_ERROR "${text}: a character that code page 437 lacks")
    endif()
    list(APPEND members ${text})
endforeach()

# In code page 437 a character is a byte: count them line by line.
file(READ ${FOLDER}/FILE_ID.DIZ hex HEX)
string(REGEX MATCHALL ".." bytes "${hex}")
set(lines 0)
set(width 0)
foreach(byte IN LISTS bytes)
    if(byte STREQUAL "0a")
        math(EXPR lines "${lines} + 1")
        set(width 0)
    elseif(NOT byte STREQUAL "0d")
        math(EXPR width "${width} + 1")
        if(width GREATER 45)
            message(FATAL_ERROR "FILE_ID.DIZ: line ${lines} is longer than the 45 characters archive lists show")
        endif()
    endif()
endforeach()
if(lines GREATER 10)
    message(FATAL_ERROR "FILE_ID.DIZ has ${lines} lines; archive lists show 10")
endif()

file(REMOVE ${ZIP})
# Every member gets the one date; zip -X leaves out the Unix extra fields
# (owner, access and change times), so the archive is the same on every build.
execute_process(COMMAND touch -m -d "2021-01-01 00:00:00 UTC" ${members} WORKING_DIRECTORY ${FOLDER})
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC zip -q -X -D ${ZIP} ${members}
    WORKING_DIRECTORY ${FOLDER} RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot write ${ZIP} (is zip installed?)")
endif()
