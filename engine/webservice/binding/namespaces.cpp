// The namespace table of the plService binding, defined once for the process:
// the runtime installs it on every new context.
#include "plServiceHttpBinding.nsmap"
#include "soapH.h"
