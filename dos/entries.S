// Real entry points for the program's far routines, and the thunks through
// which C++ calls real-mode code (software interrupts, far calls).
//
// Each far routine the program asks an address for gets a slot: a few bytes
// that push the slot's number and go to dos_entry. dos_entry saves every
// register, loads the program's segments and stack, runs the routine through
// dos_dispatch (C++) and leaves as the slot's kind says: IRET for a handler
// installed at an interrupt vector, RETF for a far-called routine, or a far
// jump to the handler the routine chained to, with every register as it was
// at the interrupt. The kinds and the routines are in dos_slot_kind and
// dos_dispatch (api.cpp).

    .code16
    .section .text.entries, "ax"

    .globl dos_slots
    .balign 8
dos_slots:
    .irp n, 0, 1, 2, 3, 4, 5, 6, 7
    .balign 8
    pushw $\n
    jmp dos_entry
    .endr
    .globl dos_slots_end
dos_slots_end:

// The interrupted stack and every register as they were, the slot number
// dropped: SS:SP -> IP, CS[, FLAGS].
.macro back_to_the_interrupted
    lssl (%esp), %esp
    popfw
    popw %es
    popw %ds
    popal
    addw $2, %sp
.endm

// SS:SP -> slot number, IP, CS[, FLAGS]
dos_entry:
    pushal
    pushw %ds
    pushw %es
    pushfw
    cli
    cld
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %sp, %bp
    movw 38(%bp), %bx           // the slot: after FLAGS, ES, DS and the 32 bytes of PUSHAL
    movw (%bp), %di             // the flags at entry
    // C++ wants SS = DS. Interrupted DOS or BIOS code may be on a stack of
    // its own: take ours. On ours already (the main flow, or an interrupt
    // of an interrupt) stay where we are.
    movw %ss, %dx
    movl %esp, %ecx
    cmpw %ax, %dx
    je 1f
    movw %ax, %ss
    movl $dos_interrupt_stack_top, %esp
    jmp 2f
1:  movzwl %sp, %esp
2:  pushl %edx                  // the way back: SS, ESP (the LSS operand)
    pushl %ecx
    pushw %di                   // the routine runs with the interrupt flag it was entered with
    popfw
    cld
    movzwl %bx, %ebx
    pushl %ebx
    calll dos_dispatch          // EAX: the handler to chain to, or 0
    addl $4, %esp
    cli
    testl %eax, %eax
    jnz .Lchain
    cmpb $0, dos_slot_kind(%bx)
    je .Lfar
    back_to_the_interrupted
    iret
.Lfar:
    back_to_the_interrupted
    lretw
.Lchain:
    // Interrupts stay off from here to the jump, so the one stored target
    // cannot be overwritten by another entry.
    movl %eax, %cs:dos_chain_target
    back_to_the_interrupted
    ljmpw *%cs:dos_chain_target

// What a C caller expects kept across a call, and DS and ES: 20 bytes.
.macro save_for_c
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushw %ds
    pushw %es
.endm
.macro restore_for_c
    popw %es
    popw %ds
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    cld
.endm

// void dos_call_interrupt(uint32_t handler, DosRegs* regs)
// What INT does: the flags pushed, interrupts off, a far call to the
// handler; the handler's IRET (or RETF 2) comes back here. The registers go
// in and come out through *regs (AX BX CX DX SI DI DS ES FLAGS).
    .globl dos_call_interrupt
dos_call_interrupt:
    save_for_c
    movl 24(%esp), %eax         // the handler: offset, segment
    movl 28(%esp), %esi         // regs
    pushl %esi
    pushl %eax                  // the far pointer the call goes through, at SS:SP
    movw %sp, %bp
    movw 0(%esi), %ax
    movw 2(%esi), %bx
    movw 4(%esi), %cx
    movw 6(%esi), %dx
    movw 10(%esi), %di
    movw 14(%esi), %es
    pushw 12(%esi)
    movw 8(%esi), %si
    popw %ds
    pushfw
    cli
    lcallw *(%bp)
    // Back from the handler. Some handlers change the upper halves of
    // 32-bit registers: only SS:SP is trusted from here.
    movzwl %sp, %esp
    pushfw
    pushw %ds
    pushw %si
    movw %ss, %si
    movw %si, %ds
    movl 10(%esp), %esi         // regs, below the three words and the far pointer
    popw 8(%esi)
    popw 12(%esi)
    popw 16(%esi)
    movw %ax, 0(%esi)
    movw %bx, 2(%esi)
    movw %cx, 4(%esi)
    movw %dx, 6(%esi)
    movw %di, 10(%esi)
    movw %es, 14(%esi)
    addl $8, %esp
    restore_for_c
    retl

// void dos_call_far(uint32_t routine): a far call (offset, segment).
    .globl dos_call_far
dos_call_far:
    save_for_c
    lcallw *24(%esp)
    movzwl %sp, %esp
    restore_for_c
    retl

// Vector 24h: a critical error fails the call that met it (DOS 3.0 on).
    .globl dos_critical_error
dos_critical_error:
    movb $3, %al
    iret

// Vector 23h: Ctrl+Break goes on with the program.
    .globl dos_break
dos_break:
    iret

    .section .bss.entries, "aw", @nobits
    .balign 4
dos_chain_target:
    .space 4
    .balign 4
    .globl dos_interrupt_stack, dos_interrupt_stack_top
dos_interrupt_stack:
    .space 1024                 // the timer's handler with the replay routine takes a few hundred bytes
dos_interrupt_stack_top:
