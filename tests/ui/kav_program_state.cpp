// What the calculator defines and its toolkit uses: the canvas handle.
#include <ui/widgets.h>

extern "C" {
UIS_DIALOG_T dialog;
}
