@ An image that calls a routine the platform does not have.
        .section .text.Lib, "ax"
        .global Lib
Lib:    b       NoSuchPlatformCall
