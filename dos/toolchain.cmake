# The DOS build: GCC's -m16 code (32-bit instructions with size prefixes,
# which runs in real mode on a 386 or later), freestanding, linked by
# dos/meridov.ld into a flat .COM. Needs g++-multilib for the 32-bit headers.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
# Nothing links against a C library: try-compiles build static libraries.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(dos_machine_flags "-m16 -march=i386 -msoft-float -mpreferred-stack-boundary=2")
set(CMAKE_C_FLAGS_INIT "${dos_machine_flags}")
set(CMAKE_CXX_FLAGS_INIT "${dos_machine_flags}")
set(CMAKE_ASM_FLAGS_INIT "-m16")
