// scroll_vertical's block move (scrollv) in 16-bit code: one REP MOVSW from
// the picture to video memory.
#include "dos/twins/routine.inc"

    .code16
    .section .text16.scrollv, "ax"

// void scroll_rows_copy(uint16_t source, uint16_t offset, uint16_t y)
// (100 - y) * 80 words from source:offset (offset below 16) to B800:y * 160,
// lowest address first. Nothing for y of 100 or more.
    .globl scroll_rows_copy
scroll_rows_copy:
    enter_routine
    movw ARG(2)(%bp), %ax
    cmpw $100, %ax
    jae 1f
    movw $100, %cx
    subw %ax, %cx
    movw $160, %dx
    mulw %dx
    movw %ax, %di
    movw %cx, %ax
    movw $80, %cx
    mulw %cx
    movw %ax, %cx
    movw ARG(1)(%bp), %si
    movw ARG(0)(%bp), %ds
    movw $0xB800, %ax
    movw %ax, %es
    rep movsw
1:  leave_routine
