CREATE TABLE users (
  uuid UUID NOT NULL,
  full_name VARCHAR(120) NOT NULL,
  email VARCHAR(255) NOT NULL,
  company VARCHAR(120),
  active BOOLEAN NOT NULL,
  created_at DATE NOT NULL
);
