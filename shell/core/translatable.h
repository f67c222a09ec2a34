// Marks a text that the shell translates later, through a table or a variable, so that lupdate
// (told that KL_TR_NOOP is its QT_TRANSLATE_NOOP) files it under the context that translates it.
// Qt-free, for the shell's rule files that hold texts without using Qt.
#pragma once

#define KL_TR_NOOP(context, text) text
