// scroll_horizontal's block move (scrollh) in 16-bit code: one REP MOVSW of
// 79 cells a row, lowest address first, in video memory.
#include "dos/twins/routine.inc"

    .code16
    .section .text16.scrollh, "ax"

// void scroll_rows_left(uint16_t y)
// Rows y to 99 of B800:0000 (160 bytes a row): cells 1-79 to cells 0-78,
// cell 79 kept. Nothing for y of 100 or more.
    .globl scroll_rows_left
scroll_rows_left:
    enter_routine
    movw ARG(0)(%bp), %ax
    cmpw $100, %ax
    jae 2f
    movw $100, %bx
    subw %ax, %bx               // rows
    movw $160, %cx
    mulw %cx
    movw %ax, %di
    leaw 2(%di), %si
    movw $0xB800, %ax
    movw %ax, %ds
    movw %ax, %es
1:  movw $79, %cx
    rep movsw
    incw %si                    // past cell 0 of the next row
    incw %si
    incw %di                    // past cell 79 of this one
    incw %di
    decw %bx
    jnz 1b
2:  leave_routine
