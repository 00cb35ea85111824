/* The DOS build's assembly routines as one flat image for the real-mode
 * processor of routines_test.cpp: code from 100h of the program's segment,
 * their static storage behind it (not in the file). */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
SECTIONS
{
    . = 0x100;
    .text16 : { *(.text16 .text16.*) }
    .bss (NOLOAD) : { *(.bss .bss.*) }
    /DISCARD/ : { *(.note .note.*) }
}
