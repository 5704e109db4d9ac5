#pragma once
// The entity model: every drawing object is an Entity, a Handle, the Common
// properties and one of 30 kind records (EntityKind). Records are plain
// values that own their strings and lists and refer to other entities only
// by handle and to table entries by name. Their JSON forms are declared in
// entity/json.hpp.
//
// An entity is kept small: the names it shares with other entities are
// interned (Name), the rarely set common properties sit behind one pointer,
// and the large kind records are boxed (Boxed), shared by copies until one
// of them is written.

#include "plinwark_doc/entity/annotation.hpp"
#include "plinwark_doc/entity/common.hpp"
#include "plinwark_doc/entity/curves.hpp"
#include "plinwark_doc/entity/kind.hpp"
#include "plinwark_doc/entity/mline.hpp"
#include "plinwark_doc/entity/table_parts.hpp"
#include "plinwark_doc/entity/text.hpp"
