# Fails when a program's code uses a string instruction with 16-bit addresses.
# GCC's -m16 emits its inline REP STOS/MOVS without the address-size prefix,
# so that they run on DI, SI and CX and miss every pointer beyond 64 KiB; the
# build asks for library calls instead (-mstringop-strategy=libcall), and this
# check keeps it so. The hand-written routines of .text16 (meridov.ld) use
# 16-bit addresses on purpose and are left out.
#   cmake -DOBJDUMP=... -DOBJECTS=a.elf -P check_string_ops.cmake
foreach(object IN LISTS OBJECTS)
    execute_process(COMMAND ${OBJDUMP} -d -m i8086 -j .text ${object} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cannot disassemble ${object}")
    endif()
    string(REGEX MATCHALL "[^\n]*(stos|movs|scas|cmps|lods)[bwl]? [^\n]*\\(%[sd]i\\)[^\n]*" found "${listing}")
    if(found)
        list(JOIN found "\n" lines)
        file(REMOVE ${object})  # so that the next build does not take it
        message(FATAL_ERROR "${object}: string instructions with 16-bit addresses:\n${lines}")
    endif()
endforeach()
