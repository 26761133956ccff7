"""The translator's rows: MSP430 instructions as clang writes them, and the
8086 instructions they must become, or the error they must stop with."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "platform", "dos8086"))
import msp430to8086  # noqa: E402


def translated(*lines):
    """The instructions the lines become, without the two header lines."""
    text = msp430to8086.translate("\n".join("\t" + line for line in lines) + "\n")
    return [line.strip() for line in text.splitlines()[2:]]


class Translation(unittest.TestCase):
    def test_operands(self):
        rows = [
            ("mov\tr12, r14", ["movw msp_r12, %ax", "movw %ax, msp_r14"]),
            ("mov\t#5, r12", ["movw $5, msp_r12"]),
            ("mov\t4(r12), r13", ["movw msp_r12, %bx", "movw 4(%bx), %ax", "movw %ax, msp_r13"]),
            ("mov\t2(r1), r12", ["movw %sp, %bp", "movw 2(%bp), %ax", "movw %ax, msp_r12"]),
            ("mov\t&sym+4, r12", ["movw sym+4, %ax", "movw %ax, msp_r12"]),
            ("mov\t#.L.str, 0(r13)", ["movw msp_r13, %di", "movw $.L.str, 0(%di)"]),
            ("push\tr10", ["pushw msp_r10"]),
            ("push\t#7", ["movw $7, %ax", "pushw %ax"]),
            ("pop\tr10", ["popw msp_r10"]),
            ("call\t#f", ["call f"]),
            ("sub\t#4, r1", ["subw $4, %sp"]),
            ("ret", ["ret"]),
        ]
        for line, expected in rows:
            with self.subTest(line=line):
                self.assertEqual(translated(line), expected)

    def test_autoincrement_keeps_the_flags(self):
        # lea and mov after the load: the flags are the instruction's own.
        self.assertEqual(translated("mov.b\t@r10+, r12"),
                         ["movw msp_r10, %bx", "movb (%bx), %al", "leaw 1(%bx), %bx", "movw %bx, msp_r10",
                          "movb %al, msp_r12", "movb $0, msp_r12+1"])

    def test_a_byte_operation_on_a_register_clears_its_high_byte(self):
        self.assertEqual(translated("add.b\t#3, r12"), ["addb $3, msp_r12", "movb $0, msp_r12+1"])
        self.assertEqual(translated("cmp.b\t#3, r12"), ["cmpb $3, msp_r12"])  # compares write nothing

    def test_the_carry_after_each_kind_of_instruction(self):
        rows = [
            (["cmp\tr13, r12", "jhs\t.L1"], "jnc .L1"),   # no borrow
            (["cmp\tr13, r12", "jlo\t.L1"], "jc .L1"),
            (["sub\t#1, r12", "jc\t.L1"], "jnc .L1"),
            (["add\tr13, r12", "jc\t.L1"], "jc .L1"),     # a carry is a carry
            (["add\tr13, r12", "jnc\t.L1"], "jnc .L1"),
            (["bit\t#1, r12", "jc\t.L1"], "jne .L1"),     # C is NOT Z
            (["and\t#1, r12", "jnc\t.L1"], "je .L1"),
            (["rra\tr12", "jc\t.L1"], "jc .L1"),
            (["cmp\tr13, r12", "jl\t.L1"], "jl .L1"),
            (["tst\tr12", "jge\t.L1"], "jge .L1"),
            (["cmp\tr13, r12", "jeq\t.L1"], "je .L1"),
            (["tst\tr12", "jn\t.L1"], "js .L1"),
        ]
        for lines, expected in rows:
            with self.subTest(lines=lines):
                self.assertEqual(translated(*lines)[-1], expected)

    def test_a_carry_read_by_an_addition_is_turned_round_after_a_subtraction(self):
        self.assertEqual(translated("sub\tr14, r12", "subc\tr15, r13")[-2:],
                         ["movw msp_r15, %ax", "sbbw %ax, msp_r13"])
        self.assertEqual(translated("sub\tr14, r12", "addc\t#0, r13")[-2:], ["cmc", "adcw $0, msp_r13"])
        self.assertEqual(translated("add\tr14, r12", "addc\tr15, r13")[-1], "adcw %ax, msp_r13")

    def test_bis_and_bic_keep_the_flags_that_are_read_after_them(self):
        self.assertEqual(translated("cmp\tr13, r12", "bis\t#4, r14", "jeq\t.L1"),
                         ["movw msp_r13, %ax", "cmpw %ax, msp_r12", "pushf", "orw $4, msp_r14", "popf", "je .L1"])
        self.assertEqual(translated("bis\t#4, r14", "cmp\tr13, r12"),
                         ["orw $4, msp_r14", "movw msp_r13, %ax", "cmpw %ax, msp_r12"])
        self.assertEqual(translated("bic\t#4, r14", "ret"), ["andw $~(4), msp_r14", "ret"])
        # A shift sets the flags, and the ones through the carry read it first.
        for shift, kept in (("rla", False), ("rra", False), ("rlc", True), ("rrc", True)):
            with self.subTest(shift=shift):
                lines = ["clrc", "bis\t#4, r14", shift + "\tr12", "jc\t.L1"]
                self.assertEqual(translated(*lines)[1], "pushf" if kept else "orw $4, msp_r14")

    def test_the_status_register_is_made_from_the_flags(self):
        lines = translated("cmp\tr13, r12", "mov\t#1, r14", "bic\tr2, r14", "ret")
        self.assertIn("xorw $1, %ax", lines)  # after a comparison C is NOT CF
        self.assertEqual(lines[-3:], ["notw %ax", "andw %ax, msp_r14", "ret"])

    def test_what_is_not_known_stops_the_translation(self):
        rows = [
            (["dadd\tr12, r13"], "instruction"),
            (["mov\tr3, r12"], "register r3"),
            (["xor\tr13, r12", "jl\t.L1"], "overflow"),
            (["call\t#f", "jhs\t.L1"], "carry"),
            (["\t.weird\tx"], "directive"),
            (["mov\t@r1, r12"], "operand"),
            # Registers and forms the 8086 code has no place for, and
            # values it would pass on unread.
            (["push\tr2"], "r2 as a plain operand"),
            (["call\tr2"], "r2 as a plain operand"),
            (["mov\tr0, r12"], "r0 as a plain operand"),
            (["pop.b\tr10"], "instruction"),
            (["push.b\tr10"], "instruction"),
            (["swpb.b\tr10"], "instruction"),
            (["mov\tr12"], "instruction"),
            (["jmp\t$+4"], "jump target"),
            (["mov\t#lo(x), r12"], "operand"),
            (["mov\t&x*2, r12"], "operand"),
            (["mov\tlo(x)(r12), r13"], "operand"),
        ]
        for lines, message in rows:
            with self.subTest(lines=lines):
                with self.assertRaises(msp430to8086.TranslationError) as raised:
                    translated(*lines)
                self.assertIn(message, str(raised.exception))
                self.assertIn("<input>:", str(raised.exception))  # where it stopped


if __name__ == "__main__":
    unittest.main()
