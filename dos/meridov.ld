/* MERIDOV.COM: one 64 KiB segment, loaded by DOS at PSP:0100. Linked as
 * ELF (so that unused sections can be dropped), then copied out flat.
 *
 *   0000  program segment prefix (DOS's)
 *   0100  code (the start-up first), constants, initialised data
 *         static storage (zeroed by the start-up, not in the file)
 *         near heap, from the end of the static storage
 *   F600  stack (2.5 KiB), its top at FFF0
 */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

dos_stack_top = 0xFFF0;
dos_stack_bytes = 0xA00;

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.text.start))
        *(.text .text.*)
    }
    /* The hand-written routines that walk their blocks with 16-bit offsets
     * (the assembly twins), apart from the compiler's code, whose string
     * instructions check_string_ops.cmake keeps to 32-bit addresses. */
    .text16 : { *(.text16 .text16.*) }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(2);
        __bss_end = .;
    }
    dos_heap_start = .;
    dos_heap_limit = dos_stack_top - dos_stack_bytes;

    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(dos_heap_start + 0x400 <= dos_heap_limit, "MERIDOV.COM: no room left for the near heap and the stack")
ASSERT(SIZEOF(.init_array) == 0, "MERIDOV.COM: the start-up runs no static constructors")
