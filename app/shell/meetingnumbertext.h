// The one way the program writes a meeting number for people: groups of
// three digits joined by "-", the rest after six digits kept as one group
// (12345678 -> "123-456-78", 123456789 -> "123-456-789", 12345 -> "123-45").
// Used by the meeting window and the home window's detail windows alike.
//
// Thread: any.
#pragma once

#include <QString>

// digits: the number as its decimal text; text that is not a plain run of
// digits comes back unchanged.
QString groupMeetingNumberText(const QString& digits);
// A negative number comes back as its plain decimal text.
QString groupMeetingNumber(int number);
