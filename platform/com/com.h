// Public header of our component-object layer.
#pragma once

#include "platform/com/apartment.h"
#include "platform/com/autoobject.h"
#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/loader.h"
#include "platform/com/refcounted.h"
#include "platform/com/registry.h"
#include "platform/com/typelib.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"
