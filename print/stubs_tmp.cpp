// Temporary definitions so the library links while the real ones are written.
// Each owner deletes the definition here when adding the real one.
#include "drawingsurface.h"
#include "labelpicture.h"
#include "printertarget.h"

#include <QImageReader>

