// Builds: the same layer reaching down to the host interfaces.
#include "host/event_emitter.h"
