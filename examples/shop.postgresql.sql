-- The sample database of the example invoice for PostgreSQL: the tables and rows of
-- shop.sql in PostgreSQL's types.
CREATE TABLE customers (
  id INTEGER PRIMARY KEY,
  name VARCHAR(40) NOT NULL,
  street VARCHAR(40),
  city VARCHAR(30),
  country VARCHAR(30)
);

CREATE TABLE invoices (
  id INTEGER PRIMARY KEY,
  customer_id INTEGER NOT NULL REFERENCES customers(id),
  issued DATE NOT NULL,
  total MONEY NOT NULL,
  paid BOOLEAN NOT NULL
);

CREATE TABLE items (
  invoice_id INTEGER NOT NULL REFERENCES invoices(id),
  position INTEGER NOT NULL,
  description VARCHAR(40) NOT NULL,
  qty INTEGER NOT NULL,
  price DOUBLE PRECISION NOT NULL
);

INSERT INTO customers VALUES
  (1, 'Nordlys Bakery AS', 'Storgata 12', '0155 Oslo', 'Norway'),
  (2, 'Café Aurora', 'Rue des Lilas 4', '75019 Paris', 'France');

INSERT INTO invoices VALUES
  (998, 1, '2026-09-30', 1250.00, true),
  (999, 1, '2026-10-31', 980.50, false),
  (1001, 1, '2026-12-22', 3295.75, false),
  (1002, 2, '2026-12-22', 410.00, false);

INSERT INTO items VALUES
  (1001, 1, 'Rye flour, 25 kg sack', 12, 189.50),
  (1001, 2, 'Sourdough starter culture', 3, 74.25),
  (1001, 3, 'Proofing baskets, set of 10', 2, 399.00),
  (1001, 4, 'Oven service, per hour', 1, 1.00),
  (1002, 1, 'Espresso beans, 5 kg', 2, 205.00);
