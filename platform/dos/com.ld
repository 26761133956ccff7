/* A DOS .COM image: one 64 KiB segment, loaded at offset 100h behind the
   PSP, with CS = DS = ES = SS. The start-up code comes first; .bss is not
   part of the file and is cleared by the start-up code; .uncleared (the
   records that hold file buffers, PLATFORM_UNCLEARED) follows it as DOS
   left it. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(comStart)

SECTIONS
{
    . = 0x100;
    .text : { KEEP(*(.startup)) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    imageEnd = .;
    .bss (NOLOAD) : { bssStart = .; *(.bss .bss.*) *(COMMON) bssEnd = .; }
    .uncleared (NOLOAD) : { *(.uncleared) memoryEnd = .; }
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.gnu*) }
}

ASSERT(SIZEOF(.init_array) == 0, "no globals with constructors: nothing would run them")
ASSERT(imageEnd <= 0x10000, "the .COM image outgrows 64 KiB")
ASSERT(memoryEnd + 0x1000 <= 0xFFFE, "data and bss leave less than 4 KiB of stack")
