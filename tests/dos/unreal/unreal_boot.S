// A boot floppy that shows the DOS build's unreal-mode routines
// (dos/unreal.S, linked in unchanged) at work on a processor that enforces
// real-mode segment limits (Bochs). It reports on port E9h, one line per
// check, and ends with "PASS" or "FAIL", then shuts the emulator down.
//
// The probe writes a byte through DS = 1000h at the 32-bit offset 30000h
// (linear 40000h, 192 KiB past the segment's 64 KiB limit) and reads it back
// at 4000:0000. Without unreal mode the write raises exception 13 (vector
// 0Dh), which the probe's own handler turns into a "faulted" answer.

    .code16
    .section .text.boot, "ax"
    .globl _start
_start:
    ljmp $0, $1f                // some BIOSes enter at 07C0:0000
1:  cli
    xor %ax, %ax
    mov %ax, %ds
    mov %ax, %es
    mov %ax, %ss
    mov $0x7C00, %sp
    sti
    cld
    // The rest of the test follows the boot sector on the floppy.
    mov $0x0200 + (test_sectors), %ax   // read, sector count
    mov $0x0002, %cx            // cylinder 0, sector 2
    mov $0, %dh                 // head 0 (DL: the boot drive, from the BIOS)
    mov $0x7E00, %bx
    int $0x13
    jc 2f
    jmp main
2:  hlt
    jmp 2b

    .text
main:
    mov $msg_start, %si
    call say

    // A20 on (port 92h), so that the addresses above 1 MiB do not wrap.
    inb $0x92, %al
    orb $2, %al
    andb $0xFE, %al
    outb %al, $0x92

    call hook_probe_handler

    // 1. Without the switch the access faults.
    call probe
    mov $msg_no_switch, %si
    call expect_fault

    // 2. After the switch it reaches the linear address.
    calll unreal_enter
    call probe
    mov $msg_switched, %si
    call expect_access

    // 3. BIOS calls: video, time of day, disk.
    mov $0x0F00, %ax
    int $0x10
    mov $0x0000, %ax
    int $0x1A
    mov $0x0000, %ax
    mov $0x00, %dl
    int $0x13
    call probe
    mov $msg_bios, %si
    call expect_access

    // 4. Timer interrupts: wait for four BIOS ticks.
    mov %ds:0x046C, %bx
    add $4, %bx
    sti
3:  hlt
    cmp %ds:0x046C, %bx
    jne 3b
    call probe
    mov $msg_timer, %si
    call expect_access

    // 5. Something that switches modes behind our back leaves 64 KiB limits:
    //    the access faults again...
    call reset_limits
    call probe
    mov $msg_reset, %si
    call expect_fault

    // 6. ...until the build's own vector-0Dh handler is installed: it tells
    //    the exception from IRQ 5, switches again and lets the access run.
    cli
    movw $dummy_iret, unreal_fault_previous
    movw $0, unreal_fault_previous + 2
    movw $unreal_fault, 0x0D * 4
    movw $0, 0x0D * 4 + 2
    sti
    call reset_limits
    call probe
    mov $msg_handler, %si
    call expect_access

    cmpb $0, failures
    jne 4f
    mov $msg_pass, %si
    jmp 5f
4:  mov $msg_fail, %si
5:  call say
    // Bochs ends at once when "Shutdown" is written to port 8900h.
    mov $msg_shutdown, %si
    mov $0x8900, %dx
6:  lodsb
    test %al, %al
    jz 7f
    outb %al, %dx
    jmp 6b
7:  cli
    hlt
    jmp 7b

// The probe: writes a new value at 1000:00030000 and reads linear 40000h
// back through 4000:0000. probe_faulted is 1 when the write raised
// exception 13 (and was skipped), else 0; probe_reached is 1 when the byte
// arrived at the linear address.
probe:
    push %ds
    push %es
    incb probe_value
    mov probe_value, %al
    movb $0, probe_faulted
    mov $0x1000, %bx
    mov %bx, %ds
    movl $0x30000, %esi
probe_write:
    movb %al, (%esi)
probe_after:
    xor %bx, %bx
    mov %bx, %ds
    mov $0x4000, %bx
    mov %bx, %es
    movb $0, probe_reached
    cmpb %es:0, %al
    jne 1f
    movb $1, probe_reached
1:  pop %es
    pop %ds
    ret

// Exception 13 during the probe's write: go on after the write.
probe_fault:
    push %bp
    mov %sp, %bp
    movw $probe_after, 2(%bp)
    pop %bp
    movb $1, %cs:probe_faulted
    iret

dummy_iret:
    iret

hook_probe_handler:
    cli
    movw $probe_fault, 0x0D * 4
    movw $0, 0x0D * 4 + 2
    sti
    ret

// Protected mode for a moment, DS to GS loaded from a descriptor with a
// 64 KiB limit, back to real mode: what a memory manager or disk cache
// leaves behind.
reset_limits:
    pushfw
    cli
    xorl %eax, %eax
    mov %cs, %ax
    shll $4, %eax
    addl $reset_gdt, %eax
    movl %eax, reset_gdtr + 2
    lgdtl reset_gdtr
    movl %cr0, %eax
    orb $1, %al
    movl %eax, %cr0
    jmp 1f
1:  mov $8, %bx
    mov %bx, %ds
    mov %bx, %es
    mov %bx, %fs
    mov %bx, %gs
    andb $0xFE, %al
    movl %eax, %cr0
    jmp 2f
2:  xor %ax, %ax
    mov %ax, %ds
    mov %ax, %es
    mov %ax, %fs
    mov %ax, %gs
    popfw
    ret

// SI: the check's name. Reports "ok" or "FAILED" for the probe's answer.
expect_fault:
    call say
    cmpb $1, probe_faulted
    jne report_failed
    mov $msg_faults, %si
    jmp say_line
expect_access:
    call say
    cmpb $0, probe_faulted
    jne report_failed
    cmpb $1, probe_reached
    jne report_failed
    mov $msg_reaches, %si
    jmp say_line
report_failed:
    incb failures
    mov $msg_failed, %si
say_line:
    call say
    mov $msg_newline, %si
    // fall through
say:
    lodsb
    test %al, %al
    jz 1f
    outb %al, $0xE9
    jmp say
1:  ret

    .data
msg_start:      .asciz "unreal-mode test on a limit-enforcing processor\n"
msg_no_switch:  .asciz "no switch, offset 30000h beyond the limit: "
msg_switched:   .asciz "after unreal_enter: "
msg_bios:       .asciz "after INT 10h, 1Ah, 13h: "
msg_timer:      .asciz "after four timer ticks: "
msg_reset:      .asciz "limits reset to 64 KiB: "
msg_handler:    .asciz "limits reset, unreal_fault at vector 0Dh: "
msg_faults:     .asciz "exception 13, ok"
msg_reaches:    .asciz "reaches linear 40000h, ok"
msg_failed:     .asciz "FAILED"
msg_newline:    .asciz "\n"
msg_pass:       .asciz "PASS\n"
msg_fail:       .asciz "FAIL\n"
msg_shutdown:   .asciz "Shutdown"
probe_value:    .byte 0x40
probe_faulted:  .byte 0
probe_reached:  .byte 0
failures:       .byte 0
    .balign 8
reset_gdt:
    .quad 0
    .quad 0x000092000000FFFF    // base 0, limit FFFFh bytes, data read/write
reset_gdtr:
    .word 15
    .long 0
