// The interactive form's public interface: the form and its fields, the
// object store they work through, the engine's form operations, and the
// appearance rebuild that setting a value runs.
#pragma once

#include "pdf/forms/appearance_builder.h"
#include "pdf/forms/field.h"
#include "pdf/forms/field_types.h"
#include "pdf/forms/form.h"
#include "pdf/forms/form_members.h"
#include "pdf/forms/name_text.h"
#include "pdf/forms/object_store.h"
#include "pdf/forms/widget_appearance.h"
