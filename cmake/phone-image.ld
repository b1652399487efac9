/* Phone image layout. The loader enters an image at its first byte, and the program hands
   that same address to LdrUnloadELF at exit: so Lib, the entry point, must be the image's
   first routine. Program code is compiled with one section per routine (cmake/program.cmake),
   which puts Lib alone in .text.Lib; it is placed here before all other code. */
SECTIONS
{
  .text : { *(.text.Lib) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .bss : { *(.bss .bss.* COMMON) }
}
