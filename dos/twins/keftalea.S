// The twin-layer wobble's loop (keftalea) in 16-bit code: 8086
// instructions and the 80186's shift by an immediate, no size prefixes
// inside the loop. Both windows lie in the picture's segment (DS), one
// pointer each; per pixel pair: one word and two bytes read, two byte
// additions, the shift, the OR, one store; unrolled by 16 pairs.
#include "dos/twins/routine.inc"

    .code16
    .section .text16.keftalea, "ax"

// One pixel pair: DS:SI the first window's row, DS:BX the second's, ES:DI
// the frame buffer's attribute bytes.
.macro window_pair k
    movw \k(%si), %ax
    addb \k(%bx), %al
    addb \k+1(%bx), %ah
    shlb $4, %al
    orb %ah, %al
    movb %al, %es:\k(%di)
.endm

// void keftales_rows(uint16_t screen, uint16_t attribute, uint16_t picture, uint16_t base,
//                    const uint16_t* rowStarts, uint16_t secondWindow)
// The 100 rows of the frame buffer from screen:attribute (cell 0's
// attribute) on, 160 bytes a row. Row r from picture:(base + p) and
// picture:(base + (p + secondWindow) mod 65536), p = rowStarts[r]; base
// (below 16) plus the last byte a window reads stays below 65536.
    .globl keftales_rows
keftales_rows:
    enter_routine
    args_to 3, keftales_base, 4, keftales_rowStart, 5, keftales_second
    movb $100, keftales_rowsLeft
    far_arg 0, %es, %di
    movw ARG(2)(%bp), %ds
.Lkeftales_row:
    movw %ss:keftales_rowStart, %bx
    movw %ss:(%bx), %si
    addw $2, %ss:keftales_rowStart
    movw %si, %bx
    addw %ss:keftales_second, %bx
    addw %ss:keftales_base, %si
    addw %ss:keftales_base, %bx
    pairs_row %cl, window_pair, %si, %bx, %di
    decb %ss:keftales_rowsLeft
    jnz .Lkeftales_row
    leave_routine

    .section .bss.keftalea, "aw", @nobits
    .balign 2
keftales_base:
    .space 2
keftales_rowStart:
    .space 2
keftales_second:
    .space 2
keftales_rowsLeft:
    .space 1
