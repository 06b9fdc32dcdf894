#include "design/xoRegStuff.h"

// The runtime library has no designer to register with.
void Register() {}
