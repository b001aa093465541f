/*
 * Holds the SQL that builds the team's tables, which Server::MakeTables runs inside one
 * transaction. In version 2 a write goes through write_purchases: it calls link_store to check
 * login and folder mark, locks the clock row, checks the store counters, then upserts, and the
 * stamp trigger numbers each row written. Server::ChangedSince reads by those numbers. Both
 * write_purchases and retire_store lock the store's row before the clock; a new function must keep
 * that order or the two can deadlock. The SV001 to SV005 codes raised here are turned into
 * messages by Fail in server.cpp.
 */
#include "schema.h"

namespace team {

namespace {

// Version 1: one table of purchases under row policies.
constexpr const char* kVersion1 = R"sql(
CREATE SCHEMA shelvo;
CREATE TABLE shelvo.schema_version (version integer NOT NULL);
INSERT INTO shelvo.schema_version VALUES (1);
CREATE SEQUENCE shelvo.revision;
CREATE TABLE shelvo.purchases (
    store text NOT NULL,
    number integer NOT NULL,
    buyer text NOT NULL,
    isbn text NOT NULL,
    title text NOT NULL,
    publisher text NOT NULL,
    price text NOT NULL,
    copies integer NOT NULL,
    deleted boolean NOT NULL DEFAULT false,
    changed_at timestamptz NOT NULL DEFAULT now(),
    change_id text NOT NULL,
    revision bigint NOT NULL DEFAULT 0,
    owner name NOT NULL DEFAULT current_user,
    PRIMARY KEY (store, number)
);
ALTER TABLE shelvo.purchases ENABLE ROW LEVEL SECURITY;
CREATE POLICY everyone_reads ON shelvo.purchases FOR SELECT USING (true);
CREATE POLICY own_rows_added ON shelvo.purchases FOR INSERT WITH CHECK (
    owner = current_user AND NOT EXISTS (
        SELECT 1 FROM shelvo.purchases other WHERE other.store = purchases.store AND other.owner <> current_user));
CREATE POLICY own_rows_changed ON shelvo.purchases FOR UPDATE
    USING (owner = current_user) WITH CHECK (owner = current_user);
CREATE INDEX purchases_revision ON shelvo.purchases (revision);
CREATE FUNCTION shelvo.stamp() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('shelvo.revision'));
    NEW.revision := nextval('shelvo.revision');
    NEW.changed_at := now();
    RETURN NEW;
END $$;
CREATE FUNCTION shelvo.announce() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM pg_notify('shelvo_purchases', NEW.store);
    RETURN NULL;
END $$;
CREATE TRIGGER stamp BEFORE INSERT OR UPDATE ON shelvo.purchases
    FOR EACH ROW EXECUTE FUNCTION shelvo.stamp();
CREATE TRIGGER announce AFTER INSERT OR UPDATE ON shelvo.purchases
    FOR EACH ROW EXECUTE FUNCTION shelvo.announce();
REVOKE ALL ON SCHEMA shelvo FROM PUBLIC;
DO $$ BEGIN
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'shelvo_buyers') THEN
        GRANT USAGE ON SCHEMA shelvo TO shelvo_buyers;
        GRANT SELECT ON shelvo.schema_version TO shelvo_buyers;
        GRANT SELECT, INSERT, UPDATE ON shelvo.purchases TO shelvo_buyers;
        GRANT USAGE ON SEQUENCE shelvo.revision TO shelvo_buyers;
    END IF;
END $$;
)sql";

// Version 2: buyers read the tables and write only through the functions
// below, which run as the tables' owner and check who calls them.
// - A store belongs to the login that linked it first (shelvo.stores); a
//   purchase can be written only into a store of the caller's.
// - The buyer's name on a purchase is the server's: the name the team's
//   leader gave the login in shelvo.buyers, else the login.
// - Revisions are taken under the lock of the one row of shelvo.clock, held
//   to the commit, so they become visible in order; no buyer can take it
//   other than by writing.
// - Rows hold only what a purchase can be. Rows of version 1 are kept as they
//   are (the checks are NOT VALID); the program refuses what it cannot use.
// - A purchase keeps its store and number, and is never removed, only
//   marked deleted: a listing that follows the revisions misses nothing.
constexpr const char* kVersion2 = R"sql(
UPDATE shelvo.schema_version SET version = 2;
-- The first tables of version 1 had no owners: their rows have none.
ALTER TABLE shelvo.purchases ADD COLUMN IF NOT EXISTS owner name NOT NULL DEFAULT '';
ALTER TABLE shelvo.purchases ALTER COLUMN owner DROP DEFAULT;
DROP POLICY IF EXISTS everyone_reads ON shelvo.purchases;
DROP POLICY IF EXISTS own_rows_added ON shelvo.purchases;
DROP POLICY IF EXISTS own_rows_changed ON shelvo.purchases;
ALTER TABLE shelvo.purchases DISABLE ROW LEVEL SECURITY;

CREATE TABLE shelvo.stores (
    store text PRIMARY KEY,
    owner name NOT NULL,
    folder text NOT NULL DEFAULT '',
    linked_at timestamptz NOT NULL DEFAULT now(),
    -- The store's purchases not deleted, and its rows, counted by the writes.
    live integer NOT NULL DEFAULT 0,
    written integer NOT NULL DEFAULT 0
);
CREATE INDEX stores_owner ON shelvo.stores (owner);
-- A store of before is its writer's when one login alone wrote it; one
-- that several wrote (version 1 let a buyer move a row into another's
-- store) is linked to nobody until the team's leader gives it.
INSERT INTO shelvo.stores (store, owner)
    SELECT store, min(owner) FROM shelvo.purchases GROUP BY store
    HAVING count(DISTINCT owner) = 1 AND min(owner) <> '';
UPDATE shelvo.stores s SET live = c.live, written = c.written
    FROM (SELECT store, count(*) FILTER (WHERE NOT deleted) AS live, count(*) AS written
          FROM shelvo.purchases GROUP BY store) c
    WHERE c.store = s.store;
ALTER TABLE shelvo.stores ADD CONSTRAINT store_plain CHECK (store ~ '^[0-9A-Za-z_-]{1,64}$') NOT VALID;
CREATE TABLE shelvo.buyers (
    login name PRIMARY KEY,
    name text NOT NULL CHECK (char_length(name) BETWEEN 1 AND 40 AND name !~ '[[:cntrl:]]')
);
CREATE TABLE shelvo.clock (one boolean PRIMARY KEY DEFAULT true CHECK (one));
INSERT INTO shelvo.clock DEFAULT VALUES;
-- A write never sends a notice itself: a queue of notices filled by anyone
-- would make every write fail. The writer sends one after its write, and
-- each program also looks for news every few seconds.
DROP TRIGGER IF EXISTS announce ON shelvo.purchases;
DROP FUNCTION IF EXISTS shelvo.announce();
-- Only the team connects to the team's database, and a transaction left
-- open (a write in psql never committed) holds the team's writes up for
-- half a minute at the most. Where the tables' maker is not the database's
-- owner, the leader does this by hand (README).
DO $$ BEGIN
    EXECUTE format('REVOKE CONNECT, TEMPORARY ON DATABASE %I FROM PUBLIC', current_database());
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'shelvo_buyers') THEN
        EXECUTE format('GRANT CONNECT ON DATABASE %I TO shelvo_buyers', current_database());
    END IF;
    EXECUTE format('ALTER DATABASE %I SET idle_in_transaction_session_timeout = %L', current_database(), '30s');
EXCEPTION WHEN insufficient_privilege THEN
    RAISE NOTICE 'the team''s database is left open: %', SQLERRM;
END $$;


CREATE OR REPLACE FUNCTION shelvo.stamp() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'UPDATE' AND (NEW.store, NEW.number) IS DISTINCT FROM (OLD.store, OLD.number) THEN
        RAISE EXCEPTION 'a purchase keeps its store and number';
    END IF;
    PERFORM 1 FROM shelvo.clock FOR UPDATE;
    NEW.revision := nextval('shelvo.revision');
    NEW.changed_at := now();
    RETURN NEW;
END $$;
CREATE FUNCTION shelvo.kept() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION 'a purchase is marked deleted, never removed';
END $$;
CREATE TRIGGER kept BEFORE DELETE ON shelvo.purchases FOR EACH ROW EXECUTE FUNCTION shelvo.kept();
CREATE TRIGGER kept_whole BEFORE TRUNCATE ON shelvo.purchases FOR EACH STATEMENT EXECUTE FUNCTION shelvo.kept();
-- The name on a row of before was its writer's word: the login it was
-- written as stands in for it.
UPDATE shelvo.purchases SET buyer = owner WHERE owner <> '' AND buyer <> owner;
ALTER TABLE shelvo.purchases
    ADD CONSTRAINT store_linked FOREIGN KEY (store) REFERENCES shelvo.stores (store) NOT VALID,
    ADD CONSTRAINT number_counts CHECK (number >= 1) NOT VALID,
    ADD CONSTRAINT copies_bought CHECK (copies BETWEEN 1 AND 9999) NOT VALID,
    ADD CONSTRAINT price_amount CHECK (price ~ '^[0-9]{1,5}\.[0-9]{2}$') NOT VALID,
    ADD CONSTRAINT texts_sized CHECK (char_length(isbn) <= 40 AND char_length(title) <= 500
        AND char_length(publisher) <= 200 AND char_length(buyer) BETWEEN 1 AND 64
        AND char_length(change_id) <= 64) NOT VALID,
    ADD CONSTRAINT texts_plain CHECK (isbn !~ '[[:cntrl:]]' AND title !~ '[[:cntrl:]]'
        AND publisher !~ '[[:cntrl:]]' AND buyer !~ '[[:cntrl:]]') NOT VALID;

-- The store for the caller and the copy of its folder marked `mark`:
-- linked to both when nobody has it yet. A folder that moved presents the
-- mark it had (`was`) and takes the store over with its new one, unless
-- another copy took it first. Raises SV001 with the owner's login as detail
-- when another login has the store, SV002 when another copy of the folder
-- has it, SV004 when it is a store of before that another login wrote, or
-- nobody known (the first tables had no owners).
CREATE FUNCTION shelvo.link_store(wanted text, was text, mark text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    holder name;
    current text;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM shelvo.stores WHERE store = wanted) AND EXISTS (
        SELECT 1 FROM shelvo.purchases WHERE store = wanted AND owner <> session_user) THEN
        RAISE EXCEPTION USING ERRCODE = 'SV004', MESSAGE = 'other logins wrote the store before';
    END IF;
    INSERT INTO shelvo.stores (store, owner, folder) VALUES (wanted, session_user, mark)
        ON CONFLICT (store) DO NOTHING;
    SELECT owner, folder INTO holder, current FROM shelvo.stores WHERE store = wanted FOR UPDATE;
    IF holder <> session_user THEN
        RAISE EXCEPTION USING ERRCODE = 'SV001', MESSAGE = 'the store is another login''s', DETAIL = holder;
    END IF;
    IF current = 'retired' THEN
        RAISE EXCEPTION USING ERRCODE = 'SV003', MESSAGE = 'the store was retired';
    END IF;
    IF current = mark THEN
        RETURN;
    END IF;
    IF current = '' OR current = was THEN
        UPDATE shelvo.stores SET folder = mark WHERE store = wanted;
        RETURN;
    END IF;
    RAISE EXCEPTION USING ERRCODE = 'SV002', MESSAGE = 'another copy of the folder has the store';
END $$;

-- Writes the purchases numbered `numbers` of the caller's store, each with
-- its texts, price, copies and whether it is deleted, under one change id.
-- A purchase the server holds with the same content is left as it is.
CREATE FUNCTION shelvo.write_purchases(wanted text, mark text, numbers integer[], isbns text[], titles text[],
                                       publishers text[], prices text[], copies integer[], deleted boolean[],
                                       change text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    shown text;
    rows_now bigint;
    live_now bigint;
    added bigint;
    revived bigint;
    gone bigint;
BEGIN
    PERFORM shelvo.link_store(wanted, NULL, mark);
    PERFORM 1 FROM shelvo.clock FOR UPDATE;
    -- Every colleague's program holds every purchase not deleted, and hears
    -- every row: a buyer has 50000 purchases and 200000 rows at the most.
    SELECT coalesce(sum(s.written), 0), coalesce(sum(s.live), 0) INTO rows_now, live_now
        FROM shelvo.stores s WHERE s.owner = session_user;
    SELECT count(*) FILTER (WHERE p.number IS NULL),
           count(*) FILTER (WHERE NOT r.d AND (p.number IS NULL OR p.deleted)),
           count(*) FILTER (WHERE r.d AND p.number IS NOT NULL AND NOT p.deleted)
        INTO added, revived, gone
        FROM unnest(numbers, deleted) AS r(n, d)
        LEFT JOIN shelvo.purchases p ON p.store = wanted AND p.number = r.n;
    IF live_now + revived - gone > 50000 OR rows_now + added > 200000 THEN
        RAISE EXCEPTION USING ERRCODE = 'SV005', MESSAGE = 'more purchases than one buyer may have';
    END IF;
    UPDATE shelvo.stores SET live = live + revived - gone, written = written + added WHERE store = wanted;
    SELECT name INTO shown FROM shelvo.buyers WHERE login = session_user;
    shown := coalesce(shown, session_user::text);
    INSERT INTO shelvo.purchases AS p (store, number, buyer, isbn, title, publisher, price, copies, deleted,
                                       change_id, owner)
        SELECT wanted, r.n, shown, CASE WHEN r.d THEN '' ELSE r.i END, CASE WHEN r.d THEN '' ELSE r.t END,
               CASE WHEN r.d THEN '' ELSE r.pb END, r.pr, r.c, r.d, change, session_user
        FROM unnest(numbers, isbns, titles, publishers, prices, copies, deleted) AS r(n, i, t, pb, pr, c, d)
    ON CONFLICT (store, number) DO UPDATE SET
        buyer = EXCLUDED.buyer, isbn = EXCLUDED.isbn, title = EXCLUDED.title, publisher = EXCLUDED.publisher,
        price = EXCLUDED.price, copies = EXCLUDED.copies, deleted = EXCLUDED.deleted, change_id = EXCLUDED.change_id,
        owner = EXCLUDED.owner
    WHERE (p.buyer, p.isbn, p.title, p.publisher, p.price, p.copies, p.deleted, p.owner)
        IS DISTINCT FROM (EXCLUDED.buyer, EXCLUDED.isbn, EXCLUDED.title, EXCLUDED.publisher, EXCLUDED.price,
                          EXCLUDED.copies, EXCLUDED.deleted, EXCLUDED.owner);
END $$;

-- Takes every purchase of a store of the caller's out of the team's
-- selection (a store whose team.id was replaced), and keeps any folder that
-- still has it from sending them again. Returns how many were taken out.
CREATE FUNCTION shelvo.retire_store(wanted text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    holder name;
    taken integer;
BEGIN
    SELECT owner INTO holder FROM shelvo.stores WHERE store = wanted FOR UPDATE;
    IF holder IS NULL OR holder <> session_user THEN
        RAISE EXCEPTION USING ERRCODE = 'SV001', MESSAGE = 'not a store of the caller''s', DETAIL = coalesce(holder, '');
    END IF;
    PERFORM 1 FROM shelvo.clock FOR UPDATE;
    UPDATE shelvo.stores SET folder = 'retired', live = 0 WHERE store = wanted;
    UPDATE shelvo.purchases SET deleted = true, isbn = '', title = '', publisher = '', change_id = 'retired'
        WHERE store = wanted AND NOT deleted;
    GET DIAGNOSTICS taken = ROW_COUNT;
    RETURN taken;
END $$;

REVOKE ALL ON FUNCTION shelvo.retire_store(text) FROM PUBLIC;
REVOKE ALL ON FUNCTION shelvo.link_store(text, text, text) FROM PUBLIC;
REVOKE ALL ON FUNCTION shelvo.write_purchases(text, text, integer[], text[], text[], text[], text[], integer[],
                                              boolean[], text) FROM PUBLIC;
DO $$ BEGIN
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'shelvo_buyers') THEN
        REVOKE ALL ON shelvo.purchases FROM shelvo_buyers;
        REVOKE ALL ON SEQUENCE shelvo.revision FROM shelvo_buyers;
        GRANT SELECT ON shelvo.purchases, shelvo.stores, shelvo.buyers TO shelvo_buyers;
        GRANT EXECUTE ON FUNCTION shelvo.link_store(text, text, text) TO shelvo_buyers;
        GRANT EXECUTE ON FUNCTION shelvo.retire_store(text) TO shelvo_buyers;
        GRANT EXECUTE ON FUNCTION shelvo.write_purchases(text, text, integer[], text[], text[], text[], text[],
                                                         integer[], boolean[], text) TO shelvo_buyers;
    END IF;
END $$;
)sql";

}  // namespace

// The index is the version a server already has: one at version 1 starts at kSchemaSteps[1] and
// runs only kVersion2, one without tables starts at 0 and runs both. A server does not run a step
// again once it is past it, so a change to the tables needs a new entry at the end, not an edit to
// an old script. Each script records its own number in shelvo.schema_version; one that forgot
// would be run again at the next connection. Scripts must hold no BEGIN or COMMIT, because
// MakeTables wraps them all and rolls back when one is refused.
const char* const kSchemaSteps[] = {kVersion1, kVersion2};
const int kSchemaStepCount = 2;

}  // namespace team
