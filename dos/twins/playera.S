// The replay routine's register write (playera) in 16-bit code: the index,
// 6 reads of the status port, the data, 22 reads, each an IN of its own.
    .code16
    .section .text16.playera, "ax"

// void opl_write(uint16_t port, uint8_t reg, uint8_t value)
// Called with CALLL, the arguments in 32-bit stack slots; changes AX and DX.
    .globl opl_write
opl_write:
    movw 4(%esp), %dx
    movb 8(%esp), %al
    outb %al, %dx
    .rept 6
    inb %dx, %al
    .endr
    incw %dx
    movb 12(%esp), %al
    outb %al, %dx
    decw %dx
    .rept 22
    inb %dx, %al
    .endr
    retl
