@ A phone image in miniature for the loader's tests: one routine per relocation kind, data the
@ relocations point at, .bss, an aligned variable, a platform call, and one routine per fault.
        .syntax unified
        .arm

        .text
        .global Lib                   @ the image's first routine, as on the phone
Lib:    mov     r0, #0
        bx      lr

        .global call_other            @ R_ARM_CALL: bl to a routine of another section
call_other:
        push    {r4, lr}
        bl      add_two
        pop     {r4, pc}

        .global jump_other            @ R_ARM_JUMP24: a tail call into another section
jump_other:
        b       add_two

        .global table_word            @ R_ARM_ABS32: a literal with the table's address
table_word:
        ldr     r1, =table
        ldr     r0, [r1, r0, lsl #2]
        bx      lr

        .global call_table            @ R_ARM_ABS32 in data: a routine's address in the table
call_table:
        push    {r4, lr}
        ldr     r1, =table
        ldr     r1, [r1, #4]
        mov     lr, pc
        bx      r1
        pop     {r4, pc}

        .global divide                @ a platform call reached by b (tail call)
divide:
        b       __rt_udiv

        .global divide_bl             @ and by bl
divide_bl:
        push    {r4, lr}
        bl      __rt_udiv
        pop     {r4, pc}

        .global read_null
read_null:
        mov     r0, #0
        ldr     r0, [r0]
        bx      lr

        .global write_code
write_code:
        ldr     r1, =Lib
        str     r0, [r1]
        bx      lr

        .global undefined
undefined:
        .word   0xE7F000F0            @ udf: permanently undefined

        .global jump_null
jump_null:
        mov     r1, #0
        bx      r1

        .global spin                  @ never returns
spin:   b       spin

        .global spin_calls            @ never returns, making platform calls
spin_calls:
        mov     r0, #1
        mov     r1, #1
        bl      __rt_udiv
        b       spin_calls

        .global supervisor            @ the platform's calls are not supervisor calls
supervisor:
        svc     #0
        bx      lr

        .global recurse               @ runs out of stack
recurse:
        push    {r4, lr}
        bl      recurse
        pop     {r4, pc}

        .section .text.other, "ax"
        .global add_two
add_two:
        add     r0, r0, #2
        bx      lr

        .data
        .global table
table:  .word   0x11223344
        .word   add_two
        .word   table + 8

        .balign 64
        .global aligned
aligned: .word  7

        .bss
        .global zeroes
zeroes: .space  64
        .size   zeroes, 64
