// The list editor's error box: the codes of what it says, kept in `Error`. Tests read them too.
#pragma once

// What the error box (Error) says: why a change was not made, or what the list holds out of
// reach. A refused change leaves the list file as it was.
#define ERROR_ONLY_RECORD 1   // the only record cannot be deleted, only replaced
#define ERROR_LIST_FULL 2     // a list of 255 records takes no more
#define ERROR_CHANGED 3       // the file changed since it was shown
#define ERROR_NOT_READ 4      // the file could not be read whole
#define ERROR_TOO_LARGE 5     // the file does not fit in the program's memory
#define ERROR_NOT_WRITTEN 6   // the new content could not be written
#define ERROR_TOO_MANY 7      // more than 255 records: a changed record would go out of reach
#define ERROR_NO_PATH 8       // no usable path for the list file
#define ERROR_OUT_OF_REACH 9  // on opening: records past the 255th are not shown
#define ERROR_KINDS 10
