// Unreal mode: DS, ES, FS and GS with 4 GiB limits in real mode, so that a
// 32-bit offset from the program's segment reaches any linear address of
// the first MiB (video memory, far blocks) at the speed of a near access.
//
// The switch: protected mode for a few instructions, load the data segment
// registers from a flat descriptor (the processor caches its limit), back to
// real mode and reload the old segment values (real-mode loads change the
// base and keep the cached limit). Anything that switches modes behind our
// back (a disk cache moving data through extended memory inside a BIOS or
// DOS call or a timer hook) may leave 64 KiB limits behind; the next access
// beyond them raises exception 13, which in real mode arrives at vector 0Dh,
// shared with IRQ 5. unreal_fault tells the two apart and, for the
// exception, switches again and returns to the faulting instruction.
//
// Everything here addresses its data through CS, so it works whatever DS
// holds; CS and DS have the same base in a .COM and in a boot sector.
// Entered from -m16 code: calll, retl.

    .code16
    .section .text.unreal, "ax"

    .globl unreal_enter
unreal_enter:
    pushfw
    pushl %eax
    pushw %bx
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    cli
    xorl %eax, %eax
    movw %cs, %ax
    shll $4, %eax
    addl $unreal_gdt, %eax
    movl %eax, %cs:unreal_gdtr + 2
    lgdtl %cs:unreal_gdtr
    movl %cr0, %eax
    orb $1, %al
    movl %eax, %cr0
    jmp 1f                      // the 386 wants a jump after setting PE
1:  movw $unreal_flat_selector, %bx
    movw %bx, %ds
    movw %bx, %es
    movw %bx, %fs
    movw %bx, %gs
    andb $0xFE, %al
    movl %eax, %cr0
    jmp 2f
2:  popw %gs
    popw %fs
    popw %es
    popw %ds
    popw %bx
    popl %eax
    popfw
    retl

// Vector 0Dh while the program runs: exception 13 (a limit was reset) or
// IRQ 5. The interrupt controller's in-service register has bit 5 set only
// for the IRQ, which goes on to the handler that was there before.
    .globl unreal_fault
unreal_fault:
    pushw %ax
    movb $0x0B, %al             // OCW3: read the in-service register
    outb %al, $0x20
    inb $0x20, %al
    movb %al, %ah
    movb $0x0A, %al             // back to the request register, the default
    outb %al, $0x20
    testb $0x20, %ah
    popw %ax
    jnz 1f
    calll unreal_enter
    iret                        // the faulting instruction runs again
1:  ljmpw *%cs:unreal_fault_previous

    .section .data.unreal, "aw"
    .balign 8
unreal_gdt:
    .quad 0
    .quad 0x00CF92000000FFFF    // base 0, limit FFFFFh pages, data read/write
    .set unreal_flat_selector, 8
unreal_gdtr:
    .word 15
    .long 0

    .globl unreal_fault_previous
    .balign 2
unreal_fault_previous:          // offset, segment
    .word 0, 0
