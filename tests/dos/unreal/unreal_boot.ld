/* The unreal-mode test floppy: the boot sector at 0000:7C00 (its last word
 * 55AAh), the rest of the test in the sectors after it, loaded at 7E00. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
    . = 0x7C00;
    .boot : { *(.text.boot) }
    . = 0x7DFE;
    .signature : { SHORT(0xAA55) }
    . = 0x7E00;
    .text : { *(.text .text.*) *(.rodata .rodata.*) *(.data .data.*) }
    .bss : { *(.bss .bss.*) }
    test_end = .;
    test_sectors = (test_end - 0x7E00 + 511) / 512;
    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame) }
}
ASSERT(SIZEOF(.boot) <= 510, "the boot sector's code must leave room for its signature")
ASSERT(test_sectors <= 17, "the test must fit the first track")
