#!/usr/bin/env python3
"""Translates the assembly clang writes for its 16-bit MSP430 target into
8086 assembly for GNU as (AT&T syntax, .code16, .arch i8086).

    msp430to8086.py INPUT.s OUTPUT.s

clang's MSP430 target has what the 8086 programs need from a compiler: int
and pointers of 16 bits, long of 32, long long of 64, and C++17. Its code is
small and regular, so each instruction becomes a few 8086 instructions:

- The MSP430's general registers r4 to r15 live in memory, in the words
  msp_r4 to msp_r15 that the 8086 platform defines; r1, the stack pointer,
  is SP (both push and call two-byte words). An operand N(r1) is reached
  through BP, since SS is DS in a .COM program.
- The flags: Z and N mean the same on both machines. C does not: after a
  subtraction or comparison the MSP430 sets C when nothing was borrowed,
  the 8086 sets CF when something was; after AND, BIT and SXT the MSP430
  sets C to NOT Z. The translator follows which kind of instruction set the
  flags last, picks the 8086 jump that tests the same condition, and turns
  CF round (cmc) before an instruction that adds or subtracts the carry.
  BIS and BIC change no MSP430 flag: where a flag they would change is read
  before it is set again, their OR or AND is kept between pushf and popf.
- A byte operation on a register clears the register's high byte.

Anything the translator does not know (an instruction, an operand, a
directive, a condition whose flags it cannot follow) stops it with the file
and line, never a guess.
"""
import re
import sys


class TranslationError(Exception):
    pass


# The flag states: what CF and OF mean after the last flag-setting instruction.
ADD = "add"        # CF is the MSP430's C; OF its V
SUB = "sub"        # CF is NOT C (a borrow); OF is V
LOGIC = "logic"    # C is NOT Z; V is 0, as OF
XOR = "xor"        # C is NOT Z; V is set when both operands were negative, which OF does not show
NOOVERFLOW = "nv"  # C as CF, but V is not OF (XOR, RRC): no signed jump may follow
UNKNOWN = None



class Instruction:
    """What the translator knows of an MSP430 instruction: how it is
    translated (two, one: operands; jump; plain), whether it reads the
    flags, whether it sets them all, whether it passes control elsewhere
    (after which no flag of here is read), and whether it has a byte form."""

    def __init__(self, form, reads=False, sets=False, transfers=False, byte=True):
        self.form, self.reads, self.sets, self.transfers, self.byte = form, reads, sets, transfers, byte


# The one table of the instructions translated, after the emulated ones are
# expanded; anything else stops the translator.
INSTRUCTIONS = {
    "mov": Instruction("two"), "bic": Instruction("two"), "bis": Instruction("two"),
    "add": Instruction("two", sets=True), "sub": Instruction("two", sets=True),
    "cmp": Instruction("two", sets=True), "and": Instruction("two", sets=True),
    "xor": Instruction("two", sets=True), "bit": Instruction("two", sets=True),
    "addc": Instruction("two", reads=True, sets=True), "subc": Instruction("two", reads=True, sets=True),
    "push": Instruction("one", byte=False), "pop": Instruction("one", byte=False),
    "call": Instruction("one", transfers=True, byte=False),
    "rra": Instruction("one", sets=True), "rla": Instruction("one", sets=True),
    "rrc": Instruction("one", reads=True, sets=True), "rlc": Instruction("one", reads=True, sets=True),
    "swpb": Instruction("one", byte=False), "sxt": Instruction("one", sets=True, byte=False),
    "jmp": Instruction("jump", transfers=True, byte=False),
    "br": Instruction("one", transfers=True, byte=False),
    "ret": Instruction("plain", transfers=True, byte=False),
    "nop": Instruction("plain", byte=False),
    # C only: a flag set before them may still be read after them.
    "clrc": Instruction("plain", byte=False), "setc": Instruction("plain", byte=False),
}
for condition in ("jeq", "jz", "jne", "jnz", "jn", "jge", "jl", "jc", "jhs", "jnc", "jlo"):
    INSTRUCTIONS[condition] = Instruction("jump", reads=True, byte=False)

# Emulated instructions, as MSP430 assemblers spell them, and what they stand for.
EMULATED = {
    "clr": ("mov", "#0"), "inc": ("add", "#1"), "incd": ("add", "#2"), "dec": ("sub", "#1"),
    "decd": ("sub", "#2"), "tst": ("cmp", "#0"), "inv": ("xor", "#-1"), "adc": ("addc", "#0"),
    "sbc": ("subc", "#0"),
}


def register_number(text):
    match = re.fullmatch(r"r(\d+)", text)
    if not match:
        return None
    number = int(match.group(1))
    return number if 0 <= number <= 15 else None


def split_operands(text):
    """The operands of an instruction, split at commas outside brackets."""
    operands, depth, current = [], 0, ""
    for c in text:
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
        if c == "," and depth == 0:
            operands.append(current.strip())
            current = ""
        else:
            current += c
    if current.strip():
        operands.append(current.strip())
    return operands


# A value as clang writes one: a number, or a symbol with an offset; no
# expression the translator would pass on unread (lo(x), $+4).
VALUE = r"-?\d+|[A-Za-z_.][\w.$]*(?:[+-]\d+)?"


class Operand:
    """An MSP430 operand and how the 8086 reaches it. kind is one of:
    reg (r4-r15), sp (r1), pc (r0), imm, mem (an absolute address),
    indexed (offset + register), indirect (@rn), autoinc (@rn+)."""

    def __init__(self, text):
        self.text = text
        text = text.strip()
        self.register = None
        self.offset = "0"
        if register_number(text) is not None:
            number = register_number(text)
            self.register = number
            self.kind = {0: "pc", 1: "sp", 2: "sr"}.get(number, "reg")
            if number == 3:
                raise TranslationError("register %s is not translated" % text)
        elif text.startswith("#") or text.startswith("&"):
            self.kind = "imm" if text.startswith("#") else "mem"
            self.value = text[1:]
            if not re.fullmatch(VALUE, self.value):
                raise TranslationError("operand %s is not translated" % text)
        elif text.startswith("@"):
            autoinc = text.endswith("+")
            number = register_number(text[1:-1] if autoinc else text[1:])
            if number is None or number < 4:
                raise TranslationError("operand %s is not translated" % text)
            self.kind = "autoinc" if autoinc else "indirect"
            self.register = number
        else:
            match = re.fullmatch(r"(.*)\((r\d+)\)", text)
            if not match or register_number(match.group(2)) is None:
                raise TranslationError("operand %s is not translated" % text)
            number = register_number(match.group(2))
            if number in (0, 2, 3):
                raise TranslationError("operand %s is not translated" % text)
            self.kind = "indexed"
            self.register = number
            self.offset = match.group(1) or "0"
            if not re.fullmatch(VALUE, self.offset):
                raise TranslationError("operand %s is not translated" % text)


def register_word(number):
    return "msp_r%d" % number


class Translator:
    def __init__(self):
        self.out = []
        self.state = UNKNOWN

    def emit(self, line):
        self.out.append("\t" + line)

    # Sets up what the 8086 needs to reach an operand and gives it as an
    # x86 operand; base is the register used for a pointer in memory.
    def access(self, operand, base, size):
        if operand.kind in ("pc", "sr"):
            raise TranslationError("%s as a plain operand is not translated here" % operand.text.strip())
        if operand.kind == "reg":
            return register_word(operand.register)
        if operand.kind == "imm":
            return "$" + operand.value
        if operand.kind == "mem":
            return operand.value
        if operand.kind == "sp":
            raise TranslationError("the stack pointer as a plain operand is not translated here")
        if operand.kind == "indexed" and operand.register == 1:
            self.emit("movw %sp, %bp")
            return "%s(%%bp)" % operand.offset
        self.emit("movw %s, %s" % (register_word(operand.register), base))
        if operand.kind == "indexed":
            return "%s(%s)" % (operand.offset, base)
        return "(%s)" % base

    def after_access(self, operand, base, size):
        if operand.kind == "autoinc":
            # lea and mov leave the flags as the instruction set them.
            self.emit("leaw %d(%s), %s" % (size, base, base))
            self.emit("movw %s, %s" % (base, register_word(operand.register)))

    def two_operand(self, mnemonic, byte, source, destination, keep_flags):
        size = 1 if byte else 2
        suffix = "b" if byte else "w"
        accumulator = "%al" if byte else "%ax"
        if destination.kind == "pc":
            if mnemonic == "mov" and source.kind == "imm":
                self.emit("jmp " + source.value)
            elif mnemonic == "mov" and source.kind == "reg":
                self.emit("jmp *" + register_word(source.register))
            else:
                raise TranslationError("%s to the program counter is not translated" % mnemonic)
            self.state = UNKNOWN
            return
        if destination.kind == "sp" or source.kind == "sp":
            self.stack_pointer(mnemonic, byte, source, destination)
            return
        if destination.kind == "sr" or (source.kind == "sr" and (byte or mnemonic not in ("mov", "bic", "and", "bis"))):
            raise TranslationError("%s with the status register is not translated" % mnemonic)
        if destination.kind == "imm":
            raise TranslationError("an immediate destination is not translated")
        # The source: an immediate stays one, anything else comes into AX.
        if source.kind == "imm":
            value = "$" + source.value
        elif source.kind == "sr":
            self.status_word()
            value = accumulator
        else:
            reached = self.access(source, "%bx", size)
            self.emit("mov%s %s, %s" % (suffix, reached, accumulator))
            self.after_access(source, "%bx", size)
            value = accumulator
        if mnemonic == "bic":
            if value == accumulator:
                self.emit("not%s %s" % (suffix, accumulator))
            else:
                value = "$~(%s)" % source.value
        target = self.access(destination, "%di", size)
        operation = {"mov": "mov", "add": "add", "addc": "adc", "sub": "sub", "subc": "sbb", "cmp": "cmp",
                     "and": "and", "bic": "and", "bis": "or", "xor": "xor", "bit": "test"}[mnemonic]
        if operation == "adc":
            self.carry_as(ADD)
        if operation == "sbb":
            self.carry_as(SUB)
        if keep_flags:
            self.emit("pushf")
        self.emit("%s%s %s, %s" % (operation, suffix, value, target))
        if keep_flags:
            self.emit("popf")
        writes = mnemonic not in ("cmp", "bit")
        if byte and writes and destination.kind == "reg":
            self.emit("movb $0, %s+1" % register_word(destination.register))
        self.after_access(destination, "%di", size)
        if mnemonic in ("add", "addc"):
            self.state = ADD
        elif mnemonic in ("sub", "subc", "cmp"):
            self.state = SUB
        elif mnemonic in ("and", "bit"):
            self.state = LOGIC
        elif mnemonic == "xor":
            self.state = XOR

    def stack_pointer(self, mnemonic, byte, source, destination):
        if byte:
            raise TranslationError("a byte operation on the stack pointer is not translated")
        if destination.kind == "sp" and source.kind == "imm" and mnemonic in ("add", "sub"):
            self.emit("%sw $%s, %%sp" % (mnemonic, source.value))
            self.state = ADD if mnemonic == "add" else SUB
        elif destination.kind == "reg" and source.kind == "sp" and mnemonic == "mov":
            self.emit("movw %%sp, %s" % register_word(destination.register))
        elif destination.kind == "sp" and source.kind == "reg" and mnemonic == "mov":
            self.emit("movw %s, %%sp" % register_word(source.register))
        else:
            raise TranslationError("%s with the stack pointer is not translated" % mnemonic)

    # r2 as a source: the MSP430's status word (C bit 0, Z bit 1, N bit 2,
    # V bit 8) in AX, made from the 8086's flags (CF bit 0, ZF bit 6, SF bit
    # 7, OF bit 11) as the last flag-setting instruction left them; the
    # flags stay.
    def status_word(self):
        if self.state not in (ADD, SUB, LOGIC):
            raise TranslationError("the status register is read where the translator cannot tell its flags")
        self.emit("pushf")
        self.emit("pushf")
        self.emit("popw %dx")
        self.emit("movw %dx, %ax")
        if self.state == LOGIC:
            self.emit("movb $6, %cl")  # C is NOT Z
            self.emit("shrw %cl, %ax")
        self.emit("andw $1, %ax")
        if self.state in (SUB, LOGIC):
            self.emit("xorw $1, %ax")
        for shift, bit in ((5, 2), (5, 4), (3, 0x100)):
            self.emit("movw %dx, %bx")
            self.emit("movb $%d, %%cl" % shift)
            self.emit("shrw %cl, %bx")
            self.emit("andw $%d, %%bx" % bit)
            self.emit("orw %bx, %ax")
        self.emit("popf")

    # Makes CF mean what the next adc (ADD) or sbb (SUB) takes.
    def carry_as(self, wanted):
        if self.state == wanted:
            return
        if self.state in (ADD, SUB) and wanted in (ADD, SUB):
            self.emit("cmc")
            self.state = wanted
            return
        raise TranslationError("the carry is read where the translator cannot tell what it means")

    def one_operand(self, mnemonic, byte, operand):
        size = 1 if byte else 2
        suffix = "b" if byte else "w"
        if mnemonic == "push":
            if operand.kind == "imm":
                self.emit("movw $%s, %%ax" % operand.value)
                self.emit("pushw %ax")
            else:
                self.emit("pushw %s" % self.access(operand, "%bx", size))
                self.after_access(operand, "%bx", size)
            return
        if mnemonic == "pop":
            self.emit("popw %s" % self.access(operand, "%di", size))
            return
        if mnemonic == "call":
            if operand.kind == "imm":
                self.emit("call " + operand.value)
            else:
                self.emit("call *" + self.access(operand, "%bx", size))
            self.state = UNKNOWN
            return
        if mnemonic in ("rra", "rrc", "rla", "rlc"):
            target = self.access(operand, "%di", size)
            if mnemonic == "rrc":
                self.carry_as(ADD)
            if mnemonic == "rlc":
                self.carry_as(ADD)
            operation = {"rra": "sar", "rrc": "rcr", "rla": "shl", "rlc": "rcl"}[mnemonic]
            self.emit("%s%s $1, %s" % (operation, suffix, target))
            if byte and operand.kind == "reg":
                self.emit("movb $0, %s+1" % register_word(operand.register))
            self.state = {"rra": ADD, "rla": ADD, "rrc": NOOVERFLOW, "rlc": NOOVERFLOW}[mnemonic]
            return
        if mnemonic == "swpb":
            if operand.kind != "reg":
                raise TranslationError("swpb is translated on a register only")
            self.emit("movw %s, %%ax" % register_word(operand.register))
            self.emit("xchgb %al, %ah")
            self.emit("movw %%ax, %s" % register_word(operand.register))
            return
        if mnemonic == "sxt":
            if operand.kind != "reg":
                raise TranslationError("sxt is translated on a register only")
            self.emit("movb %s, %%al" % register_word(operand.register))
            self.emit("cbw")
            self.emit("movw %%ax, %s" % register_word(operand.register))
            self.emit("testw %ax, %ax")
            self.state = LOGIC
            return
        raise TranslationError("%s is not translated" % mnemonic)

    def jump(self, mnemonic, target):
        if not re.fullmatch(r"[A-Za-z_.][\w.$]*", target):
            raise TranslationError("the jump target %s is not translated" % target)
        if mnemonic == "jmp":
            self.emit("jmp " + target)
            return
        if mnemonic in ("jeq", "jz"):
            x86 = "je"
        elif mnemonic in ("jne", "jnz"):
            x86 = "jne"
        elif mnemonic == "jn":
            x86 = "js"
        elif mnemonic in ("jge", "jl"):
            if self.state not in (ADD, SUB, LOGIC):
                raise TranslationError("%s where the overflow flag is not the MSP430's" % mnemonic)
            x86 = mnemonic
        elif mnemonic in ("jc", "jhs", "jnc", "jlo"):
            carry = mnemonic in ("jc", "jhs")
            if self.state == ADD or self.state == NOOVERFLOW:
                x86 = "jc" if carry else "jnc"
            elif self.state == SUB:
                x86 = "jnc" if carry else "jc"
            elif self.state in (LOGIC, XOR):
                x86 = "jne" if carry else "je"
            else:
                raise TranslationError("%s where the translator cannot tell what the carry means" % mnemonic)
        else:
            raise TranslationError("%s is not translated" % mnemonic)
        self.emit("%s %s" % (x86, target))


def without_comment(line):
    """The line up to a ";" that stands outside a string."""
    quoted = False
    for i, c in enumerate(line):
        if c == '"' and (i == 0 or line[i - 1] != "\\"):
            quoted = not quoted
        elif c == ";" and not quoted:
            return line[:i].rstrip()
    return line.rstrip()


def instruction_parts(line):
    """The mnemonic and operands of an instruction line, comments removed."""
    code = without_comment(line).strip()
    if not code:
        return None, []
    parts = code.split(None, 1)
    return parts[0], split_operands(parts[1]) if len(parts) > 1 else []


def reads_flags_before_setting(lines, start):
    """Whether an instruction after lines[start] reads a flag before one sets it."""
    for line in lines[start + 1:]:
        stripped = line.strip()
        if not stripped or stripped.startswith(";"):
            continue
        if stripped.endswith(":") or stripped.startswith("."):
            return True  # a label: whatever jumps here may read them
        mnemonic, _ = instruction_parts(stripped)
        base = mnemonic.split(".")[0]
        instruction = INSTRUCTIONS.get(EMULATED.get(base, (base,))[0])
        if instruction is None or instruction.reads:
            return True  # (one not known stops the translation when it comes)
        if instruction.sets or instruction.transfers:
            return False
    return False


DIRECTIVES_KEPT = {".text", ".data", ".bss", ".globl", ".weak", ".p2align", ".type", ".size", ".section", ".asciz",
                   ".ascii", ".byte", ".short", ".long", ".zero", ".comm", ".local", ".balign", ".quad"}
DIRECTIVES_DROPPED = {".file", ".ident", ".addrsig", ".addrsig_sym"}


def translate(text, name="<input>"):
    translator = Translator()
    lines = text.splitlines()
    translator.out = ["\t.code16", "\t.arch i8086,jumps"]
    for number, line in enumerate(lines):
        try:
            stripped = line.strip()
            if not stripped or stripped.startswith(";"):
                continue
            if re.fullmatch(r"[A-Za-z_.$][\w.$]*:", stripped.split(";", 1)[0].strip()):
                translator.out.append(stripped.split(";", 1)[0].strip())
                translator.state = UNKNOWN
                continue
            if stripped.startswith("."):
                directive = stripped.split(None, 1)[0]
                if directive in DIRECTIVES_DROPPED:
                    continue
                if directive not in DIRECTIVES_KEPT:
                    raise TranslationError("directive %s is not translated" % directive)
                translator.out.append("\t" + without_comment(stripped))
                continue
            mnemonic, operands = instruction_parts(stripped)
            byte = mnemonic.endswith(".b")
            base = mnemonic[:-2] if byte or mnemonic.endswith(".w") else mnemonic
            if base in EMULATED:
                real, source = EMULATED[base]
                base, operands = real, [source] + operands
            instruction = INSTRUCTIONS.get(base)
            count = {"two": 2, "one": 1, "jump": 1, "plain": 0}[instruction.form] if instruction else None
            if instruction is None or len(operands) != count or (byte and not instruction.byte):
                raise TranslationError("instruction %s is not translated" % stripped)
            if base == "ret":
                translator.emit("ret")
                translator.state = UNKNOWN
            elif base == "nop":
                translator.emit("nop")
            elif base == "clrc":
                translator.emit("clc")
                translator.state = ADD
            elif base == "setc":
                translator.emit("stc")
                translator.state = ADD
            elif base == "br":
                translator.two_operand("mov", False, Operand(operands[0]), Operand("r0"), False)
            elif instruction.form == "jump":
                translator.jump(base, operands[0])
            elif instruction.form == "two":
                keep = base in ("bis", "bic") and reads_flags_before_setting(lines, number)
                translator.two_operand(base, byte, Operand(operands[0]), Operand(operands[1]), keep)
            else:
                translator.one_operand(base, byte, Operand(operands[0]))
        except TranslationError as error:
            raise TranslationError("%s:%d: %s" % (name, number + 1, error)) from None
    return "\n".join(translator.out) + "\n"


def main(arguments):
    if len(arguments) != 2:
        sys.exit("usage: msp430to8086.py INPUT.s OUTPUT.s")
    source, target = arguments
    with open(source) as f:
        text = f.read()
    try:
        result = translate(text, source)
    except TranslationError as error:
        sys.exit("msp430to8086: %s" % error)
    with open(target, "w") as f:
        f.write(result)


if __name__ == "__main__":
    main(sys.argv[1:])
