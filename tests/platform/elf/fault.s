@ An image whose entry point reads address 0: the phone command stops with one line.
        .text
        .global Lib
Lib:    mov     r1, #0
        ldr     r0, [r1]
        bx      lr
