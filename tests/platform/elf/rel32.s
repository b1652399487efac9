@ An image with a relocation the phone's loader does not apply (R_ARM_REL32).
        .section .text.Lib, "ax"
        .global Lib
Lib:    bx      lr
        .data
        .word   Lib - .
