// The language switch of a settled address: street type and direction of a
// civic address, installation type and box word of a station address.
#include <cstring>
#include <string_view>

#include "qarn/blanks.h"
#include "qarn/engine.h"
#include "qarn/uniq_err.h"
#include "qarn/vmbasic.h"
#include "qarn/vqchek.h"

namespace qarn {

namespace {

// Capitals with trailing blanks cut.
EditText upper_trimmed(std::string_view s) { return Edit(s, TRIM | UPPER); }

}  // namespace

void Switch_direction(Engine& e, Field<2>& direction) {
    const EditText d = upper_trimmed(direction.view());
    if (d.empty()) return;
    const auto& dir = e.tables.VQDIRECT;
    for (int i = 0; i < dir.count && i < dir.rows; ++i) {
        if (upper_trimmed(dir.field_a[i].view()) == d.view()) {
            direction.lset(dir.field_b[i].view());
            return;
        }
    }
}

void Trans_late(Engine& e, ParsedAddress& rec, const ParsedAddress& before,
                std::string_view trans_type, const Post3& post3) {
    if (rec.record_type == '1' || rec.record_type == '2') {
        if (!blanks::blank_free_empty(rec.street_type.view()) && !blanks::blank_free_empty(trans_type))
            rec.street_type.lset(trans_type);

        Switch_direction(e, rec.street_direction);
        return;
    }

    // Station addresses: the record's own installation type, and a box word that agrees.
    if (blanks::blank_free_empty(rec.installation_type.view())) return;
    if (std::strncmp(rec.installation_type.b, post3.installation_type.b, 5) == 0) return;
    rec.installation_type.set(post3.installation_type.view());
    if (std::strncmp(post3.installation_type.b, before.installation_type.b, 5) != 0)
        Unique_err(e, LANGUAGE_OR_ACCENTS);

    if (blanks::blank_free_empty(rec.box_type.view())) return;
    const std::string_view type = post3.installation_type.view();
    if (type.starts_with("STN")) {
        if (Edit(before.box_type.view(), UPPER).view().starts_with("CP")) Unique_err(e, LANGUAGE_OR_ACCENTS);
        rec.box_type.set("PO Box");
    } else if (type.starts_with("SUCC")) {
        if (Edit(rec.box_type.view(), UPPER).view().starts_with("PO BOX")) {
            rec.box_type.set("CP");
            if (Edit(before.box_type.view(), UPPER).view().starts_with("PO BOX"))
                Unique_err(e, LANGUAGE_OR_ACCENTS);
        }
    }
}

}  // namespace qarn
