/*
 * Holds the texts that the tests parse, edit and compare with written output. The two sheets
 * belong to one design and place gates of the types in the part type text. Tests expect exact line
 * numbers and bytes, so adding or moving a line here changes the messages they wait for.
 */
#pragma once
// Small files in canonical form, shared by the design data tests.

namespace qv::designdata::fixtures {

inline constexpr const char* kPartTypes = R"(*QVSCH-PARTTYPES* V1
PARTTYPE 7400
  DECALS DIP14 SO14
  UNITS I
  FAMILY TTL
  ATTR Description "Quad 2-input NAND gate"
  GATE 1
    PIN 1 1 L 1A
    PIN 2 1 L 1B
    PIN 3 0 S 1Y
  GATE 1
    PIN 4 1 L 2A
    PIN 5 1 L 2B
    PIN 6 0 S 2Y
  SIGNAL 14 12.5 VCC
  SIGNAL 7 12.5 GND
END
PARTTYPE RES0805
  DECALS R0805
  UNITS M
  FAMILY UND
  GATE 0
    PIN 1 0 U 1
    PIN 2 0 U 2
END
)";

// Pin 2 of $1I12 sits in an unlabelled second segment of CLK, and the one segment of DATA0 has no
// connection.
inline constexpr const char* kSheet1 = R"(*QVSCH-SHEET* V1
DESIGN top
SHEET 1
INSTANCE $1I12 U1 7400 A
  ATTR Value 74HC00
  ATTR Comment "say ""hi"""
  PIN 1 1A
  PIN 2 1B
  PIN 3 1Y
END
INSTANCE $1I20 R1 RES0805 -
  PIN 1 1
  PIN 2 2
END
NET CLK
  SEGMENT CLK
    CONN $1I12 1
    CONN $1I20 2
  SEGMENT
    CONN $1I12 2
END
NET DATA0
  SEGMENT DATA0
END
)";

// Holds gate B of U1, hence pins 4 to 6. Pin 5 has no CONN, so tests can drop or renumber it
// without breaking a connection.
inline constexpr const char* kSheet2 = R"(*QVSCH-SHEET* V1
DESIGN top
SHEET 2
INSTANCE $2I3 U1 7400 B
  PIN 4 2A
  PIN 5 2B
  PIN 6 2Y
END
NET CLK
  SEGMENT
    CONN $2I3 4
END
NET "OUT 1"
  SEGMENT "#OUT"
    CONN $2I3 6
END
)";

// The ASCII design file's first line in our simulated catalogue.
inline constexpr const char* kDesignFirstLine = "!QVDES-ASCII-DESIGN V1";

// The first line must stay equal to kDesignFirstLine, which is handed to the reader beside this
// text.
inline constexpr const char* kAscii = R"(!QVDES-ASCII-DESIGN V1
*UNITS* MILS
*RULES*
{
CLEARANCE 8
{ nested
# kept as it stands

}
TRACK_WIDTH 10
}
*PARTTYPES*
PARTTYPE 7400 DIP14:SO14
GATE 1
PIN 1 1 1A
PIN 2 1 1B
PIN 3 0 1Y
GATE 1
PIN 4 1 2A
PIN 5 1 2B
PIN 6 0 2Y
SIGNAL 14 VCC
SIGNAL 7 GND
PARTTYPE RES0805 R0805
GATE 0
PIN 1 0 1
PIN 2 0 2
PARTTYPE RES0603 R0603
GATE 0
PIN 1 0 1
PIN 2 0 2
*PARTS*
U1 7400 DIP14
R1 RES0805 R0805
R2 RES0805 R0805
*PLACEMENT*
U1 1200 800 TOP 90
R1 UNPLACED
R2 -50.25 0 BOTTOM 180.5
*NETS*
NET CLK
U1.1 R1.2
NET DATA0
U1.4 R2.1
NET OUT
U1.3
NET VCC
U1.14
*ATTRIBUTES*
U1 Value 74HC00
R1 Value "10 k"
*END*
)";

}  // namespace qv::designdata::fixtures
