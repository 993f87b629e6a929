#pragma once
// The phase type lives with the pulse's pure rules; kept here for the views that include it.
#include "TolvaneKit/models/animation/WorkingPulsePhase.h"
