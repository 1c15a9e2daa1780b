#include "printertarget.h"

PrintTarget &currentPrintTarget()
{
    static PrintTarget t;
    return t;
}
