// Must not build: the state layer sits below the features, so an AI header is not found.
#include "ai/transform.h"
