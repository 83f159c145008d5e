// The best candidate of a check: saving its key, reloading it into the record
// views, and blanking the work records before a search.
#include <cstring>
#include <string_view>

#include "qarn/blanks.h"
#include "qarn/engine.h"
#include "qarn/isam.h"
#include "qarn/vmbasic.h"
#include "qarn/vqchek.h"
#include "store/kit.h"

namespace qarn {

void VQP_2_WRK(Engine& e) {
    CheckerState& c = e.chek;
    c.Save_key.set(e.isam.VQPOST0.key_area.view());
    c.Save_PC.set(e.isam.VQPOST0.postal_code.view());
    note_best(e, c.Save_key.view());
    c.PSTWRK.suite_designator.set(e.parse.VALID.suite_designator.view());
    c.PSTWRK.suite_number.set(e.parse.VALID.suite_number.view());
}

void WRK_2_VQP(Engine& e) {
    CheckerState& c = e.chek;
    // A key that begins with a letter is not blank: it need not be measured.
    const char k0 = c.Save_key.b[0];
    if ((k0 == ' ' || k0 == '\t' || k0 == '\0') && blanks::blank_free_empty(c.Save_key.view())) return;
    CheckerState::Reloaded& r = c.reloaded;
    // Keys equal byte for byte are the same text; others are compared as texts.
    const bool same_key = std::memcmp(r.key.b, c.Save_key.b, sizeof r.key.b) == 0 ||
                          r.key.view() == c.Save_key.view();
    const bool same = same_key && r.pc.view() == c.Save_PC.view();
    if (same && r.reads == e.isam.postal_reads) {
        // The reads would end on the same record with the key sets where they are.
        load_postal(e, r.rec.data(), r.rec.size());
        return;
    }
    // The reads below never write the saved key: it is measured once.
    const std::string_view key = c.Save_key.view();
    if (same && r.session != 0 && r.session == e.isam.kit.session()) {
        // The store is read-only: the reads would find the same record again.
        // What they would do to the store's state waits for a read that needs it.
        owe_reload(e, r.rec, key, c.Save_PC.view());
        r.reads = e.isam.postal_reads;
        return;
    }
    if (std::string_view known; reload_known(e, key, c.Save_PC.view(), known)) {
        // The record the reads would end on is known from the walk that found it.
        owe_reload(e, known, key, c.Save_PC.view());
        r.reads = e.isam.postal_reads;
        r.session = e.isam.kit.session();
        r.rec = known;
        r.key.set(key);
        r.pc.set(c.Save_PC.view());
        return;
    }
    std::int64_t pos = IGET(e, key, 0, KIND_POSTAL, 0, -1, 0);
    if (pos == -1) {
        // The saved key is gone: the views stay, only the postal code follows the input.
        e.isam.VQPOST0.postal_code.set(e.parse.BEFORE.postal_code.view());
        return;
    }
    if (!blanks::blank_free_empty(c.Save_PC.view())) {
        // Several records may share one index-0 key; read on to the saved postal code.
        while (e.isam.VQPOST0.postal_code.view() != c.Save_PC.view()) {
            pos = IGET(e, key, 1, KIND_POSTAL, 0, pos, 0);
            if (pos == -1) break;
            if (!e.isam.VQPOST0.key_area.view().starts_with(key)) break;
        }
    }
    r.reads = e.isam.postal_reads;
    r.session = e.isam.kit.session();
    r.rec = e.isam.last_postal;
    r.key.set(key);
    r.pc.set(c.Save_PC.view());
}

void LSET_Wrk(Engine& e) {
    WorkRecord& w = e.chek.PSTWRK;
    w.record_type = ' ';
    w.address_type = ' ';
    w.province_code.blank();
    w.major_community.blank();
    w.postal_code.blank();
    w.flag = ' ';
    w.street_name.blank();
    w.street_type.blank();
    w.street_direction.blank();
    w.suite_designator.blank();
    w.suite_number.blank();
}

void LSET_Vqp(Engine& e) {
    Post0& p = e.isam.VQPOST0;
    p.record_type = ' ';
    p.address_type = ' ';
    p.province_code.set(" ");
    p.major_community.set(" ");
    p.postal_code.set(" ");
    e.isam.VQPOST3.installation_area.set(" ");
    e.isam.VQPOST1.municipality.set(" ");
}

}  // namespace qarn
