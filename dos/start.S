// Entry of MERIDOV.COM.
//
// DOS enters at 100h with CS = DS = ES = SS = the program segment prefix.
// The refusals come first and use only 8086 instructions, so that an older
// processor gets its one line instead of an invalid opcode; nothing is
// hooked or changed before them. Then: the stack at the top of the segment,
// the program's memory block shrunk to the one segment (so that DOS can hand
// out the far blocks), the static storage zeroed, and the C++ start-up.
//
// Test builds define MERIDOV_FAKE_CPU (86, 286) or MERIDOV_FAKE_V86 to make
// the processor give those answers.

    .code16
    .section .text.start, "ax"
    .globl _start
_start:
    cld

    // 8086 and 80186: FLAGS bits 12-15 read as set whatever is written.
    pushf
    pop %ax
    mov %ax, %cx
    and $0x0FFF, %ax
    push %ax
    popf
    pushf
    pop %ax
#if defined(MERIDOV_FAKE_CPU) && MERIDOV_FAKE_CPU == 86
    or $0xF000, %ax
#endif
    push %cx
    popf
    and $0xF000, %ax
    cmp $0xF000, %ax
    je .Lneed386

    // From the 80286 on: the protected-mode bit of the machine status word
    // (SMSW is allowed at any privilege) tells virtual-8086 mode.
    smsw %ax
#ifdef MERIDOV_FAKE_V86
    or $1, %al
#endif
    test $1, %al
    jnz .LneedRealMode

    // 80286 in real mode: bits 12-15 read as clear whatever is written.
    mov %cx, %ax
    or $0xF000, %ax
    push %ax
    popf
    pushf
    pop %ax
#if defined(MERIDOV_FAKE_CPU) && MERIDOV_FAKE_CPU == 286
    and $0x0FFF, %ax
#endif
    push %cx
    popf
    test $0xF000, %ax
    jz .Lneed386

    // A colour display: the 160x100 mode is made of the colour text mode. A
    // machine whose BIOS has a monochrome display at start (the equipment
    // word's initial video mode 80x25 mono), is in mode 07h, or has an EGA
    // or VGA on a monochrome display (INT 10h AH=12h BL=10h: BH 1; a CGA
    // leaves BH as it was) cannot show it: an MDA or Hercules card has no
    // 6845 at 3D4h and no retrace at 3DAh to wait for.
    int $0x11
    and $0x30, %al
    cmp $0x30, %al
    je .LneedColour
    mov $0x0F, %ah              // the current video mode
    int $0x10
    cmp $0x07, %al
    je .LneedColour
    mov $0x1210, %bx            // BL 10h; BH stays 12h where no EGA BIOS answers
    mov $0x12, %ah
    int $0x10
    cmp $0x01, %bh
    je .LneedColour

    // A 386 or later in real mode. DOS gave us the largest free block; PSP:2
    // is the paragraph after its end. The program needs all of its segment.
    mov %cs:2, %ax
    mov %cs, %bx
    sub %bx, %ax
    cmp $0x1000, %ax
    jb .LneedMemory

    movl $dos_stack_top, %esp
    mov $0x4A00, %ax            // resize the block (ES = PSP) to 64 KiB
    mov $0x1000, %bx
    int $0x21

    movl $__bss_start, %edi
    movl $__bss_end, %ecx
    subl %edi, %ecx
    xorl %eax, %eax
    rep stosb %al, %es:(%edi)

    calll dos_main              // does not return
    hlt

.Lneed386:
    mov $.Lmsg386, %dx
    jmp .Lrefuse
.LneedRealMode:
    mov $.LmsgRealMode, %dx
    jmp .Lrefuse
.LneedColour:
    mov $.LmsgColour, %dx
    jmp .Lrefuse
.LneedMemory:
    mov $.LmsgMemory, %dx
.Lrefuse:
    mov $0x09, %ah
    int $0x21
    mov $0x4C01, %ax
    int $0x21

    .section .rodata.start, "a"
.Lmsg386:
    .ascii "MERIDOV needs a 386 or later\r\n$"
.LmsgRealMode:
    .ascii "MERIDOV needs real mode: start it without EMM386\r\n$"
.LmsgColour:
    .ascii "MERIDOV needs a colour display: CGA, EGA or VGA\r\n$"
.LmsgMemory:
    .ascii "MERIDOV needs 64 KiB of free memory to start\r\n$"
